/*
 * Keeps the ticket's lines, profit texts and printed flags in three parallel vectors. Add, Remove
 * and Clear change them together, so index i means the same line in each. A held ticket comes in
 * two steps: ShowLines, then TakeShownLines.
 */
#include "ticket_core/current_ticket.h"

namespace pos {

void CurrentTicket::Add(TicketLine line, std::string profit) {
    // The number follows the count: with two lines present, the new line becomes "3".
    line.number = std::to_string(lines_.size() + 1);
    lines_.push_back(std::move(line));
    profits_.push_back(std::move(profit));
    printed_.push_back(false);
}

void CurrentTicket::Remove(std::size_t index) {
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(index));
    profits_.erase(profits_.begin() + static_cast<std::ptrdiff_t>(index));
    printed_.erase(printed_.begin() + static_cast<std::ptrdiff_t>(index));
    for (std::size_t i = index; i < lines_.size(); ++i)
        lines_[i].number = std::to_string(i + 1);
}

void CurrentTicket::Clear() {
    lines_.clear();
    profits_.clear();
    printed_.clear();
    TicketTotal = Money();
    RecalledFromHold = false;
}

void CurrentTicket::ShowLines(std::vector<TicketLine> lines) {
    lines_ = std::move(lines);
    printed_.assign(lines_.size(), true);
}

void CurrentTicket::TakeShownLines(std::vector<std::string> profits) {
    // Pads or cuts the profits to the line count, so the three vectors keep one length.
    profits.resize(lines_.size());
    profits_ = std::move(profits);
}

std::vector<std::size_t> CurrentTicket::LinesAwaitingPaper() const {
    std::vector<std::size_t> waiting;
    for (std::size_t i = 0; i < printed_.size(); ++i) {
        if (!printed_[i])
            waiting.push_back(i);
    }
    return waiting;
}

}  // namespace pos
