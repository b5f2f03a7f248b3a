/*
 * Rewrites a stored number cell as integer digits when it holds a whole number, and leaves it as
 * stored otherwise.
 */
#include "sheets/number_cell.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace pos::sheets {
namespace {

// Past this a double no longer holds every digit a shop typed.
constexpr double kLargestWhole = 1e15;

}  // namespace

std::string NumberCellText(std::string stored) {
    double value = 0;
    const char* begin = stored.data();
    const char* end = begin + stored.size();
    // from_chars takes no leading '+'.
    if (begin != end && *begin == '+')
        ++begin;
    const auto [stop, error] = std::from_chars(begin, end, value);
    // A parse that stops short of the whole text, or a fraction, keeps the stored text:
    // "6.90123456789E12" becomes "6901234567890", while "1.5" stays.
    if (error != std::errc() || stop != end || !std::isfinite(value) ||
        std::fabs(value) >= kLargestWhole || value != std::trunc(value))
        return stored;
    char digits[24];
    const auto [last, failed] =
        std::to_chars(digits, digits + sizeof digits, static_cast<std::int64_t>(value));
    if (failed != std::errc())
        return stored;
    return std::string(digits, last);
}

}  // namespace pos::sheets
