#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pos {

namespace data {
class Connection;
}

// The number of the ticket being entered: the prefix followed by the counter
// as at least 13 zero-padded digits.
struct TicketNumber {
    std::string prefix;
    std::int64_t counter = 0;

    std::string Text() const;
};

std::string FormatTicketNumber(const std::string& prefix, std::int64_t counter);

// The first Ticknum row, counter plus one: the number of the next ticket.
// nullopt when the table has no row.
std::optional<TicketNumber> LoadNextTicketNumber(data::Connection& sales);

// Writes prefix and counter into the first Ticknum row. False when there is
// no row to write. A counter of the same prefix never goes back: numbers
// already used (by tickets the store brought back) are not handed out again.
bool SaveTicketCounter(data::Connection& sales, const TicketNumber& number);

// Moves `number` forward to the next number of the file when the file's
// counter went past it (the store's sync brought tickets back). True when moved.
bool CatchUpTicketNumber(data::Connection& sales, TicketNumber& number);

}  // namespace pos
