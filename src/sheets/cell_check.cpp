/*
 * Checks one sheet cell and throws std::invalid_argument on failure. A number cell must be a plain
 * decimal that parses to a finite double. A text cell must be UTF-8 with no NUL byte.
 */
#include "sheets/cell_check.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

#include "common/gbk.h"
#include "common/number_text.h"

namespace pos::sheets {
namespace {

bool IsPlainDecimal(std::string_view text) {
    std::size_t i = 0;
    auto digits = [&] {
        const std::size_t from = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        return i - from;
    };
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    std::size_t count = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        count += digits();
    }
    // At least one digit is needed across the integer and fraction parts, so ".5" and "5." pass
    // but "." and "-" fail.
    if (count == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '-' || text[i] == '+'))
            ++i;
        // An exponent marker must be followed by digits, so "1e" and "1e+" fail.
        if (digits() == 0)
            return false;
    }
    return i == text.size();
}

}  // namespace

void CheckCell(const Cell& cell) {
    if (cell.number) {
        // isfinite also rejects text such as "1e999", which passes the shape check but overflows.
        // It rejects the NAN from a failed parse as well.
        if (!IsPlainDecimal(cell.text) || !std::isfinite(NumberValue(cell)))
            throw std::invalid_argument("a number cell holds \"" + cell.text + "\"");
        return;
    }
    if (std::memchr(cell.text.data(), '\0', cell.text.size()) != nullptr)
        throw std::invalid_argument("a text cell holds a NUL byte");
    if (!IsValidUtf8(cell.text))
        throw std::invalid_argument("a text cell is not UTF-8");
}

double NumberValue(const Cell& cell) {
    return ParseFloat(cell.text).value_or(NAN);
}

}  // namespace pos::sheets
