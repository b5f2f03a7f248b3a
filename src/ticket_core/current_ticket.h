#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "common/money.h"

namespace pos {

// One line of the ticket as the list shows it; every text as displayed.
struct TicketLine {
    std::string number;     // 序号: "1", "2", ...
    std::string goodsId;    // 商品编码
    std::string name;       // 品名规格
    std::string unit;       // 单位
    std::string unitPrice;  // 单价: "￥12.50"
    std::string quantity;   // 数量: as entered
    std::string amount;     // 金额: "0.00"
};

// The ticket being entered. Lines are numbered 1..LineCount without gaps, and
// LineProfits has one entry per line in the same order.
class CurrentTicket {
public:
    const std::vector<TicketLine>& Lines() const { return lines_; }
    const std::vector<std::string>& LineProfits() const { return profits_; }
    int LineCount() const { return static_cast<int>(lines_.size()); }
    bool IsEmpty() const { return lines_.empty(); }

    // Appends the line under the next number, with its profit text; it awaits
    // the paper until marked printed.
    void Add(TicketLine line, std::string profit);
    // Removes the line at the index and renumbers those after it.
    void Remove(std::size_t index);
    // Lines and profits gone, total zero, not recalled.
    void Clear();
    // Shows other lines in place of the ticket's (a held ticket's preview);
    // profits and total stay until the lines are taken with TakeShownLines.
    void ShowLines(std::vector<TicketLine> lines);
    // The lines shown become the ticket's, with these profits, one per line.
    // They count as printed: a recall prints them.
    void TakeShownLines(std::vector<std::string> profits);

    // Lines added but not yet on the receipt paper (a printer that failed
    // while printing instantly), in order. They are printed before anything
    // else of the ticket, so the paper shows every line its total counts.
    std::vector<std::size_t> LinesAwaitingPaper() const;
    void MarkPrinted(std::size_t index) { printed_.at(index) = true; }

    Money TicketTotal;
    bool RecalledFromHold = false;

private:
    std::vector<TicketLine> lines_;
    std::vector<std::string> profits_;
    std::vector<bool> printed_;  // one per line
};

// What the next added line takes.
struct PendingLine {
    std::string PendingQuantity = "1";  // the pending quantity field
    int DiscountPercent = 100;
    std::string DiscountText = "100";  // the discount display
    Money ManualPrice;                 // zero: none
    std::string PendingPrice;          // the pending price display
};

}  // namespace pos
