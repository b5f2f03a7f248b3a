/*
 * Splits an A1-style reference into a 0-based column and a 1-based row; RowOfReference validates
 * the whole reference through ColumnOfReference, then parses the digits with ParseRowNumber.
 */
#include "sheets/cell_reference.h"

#include <charconv>

#include "sheets/sheet_builder.h"

namespace pos::sheets {
namespace {

constexpr std::size_t kMaxRow = 1048576;

}  // namespace

std::optional<std::size_t> ColumnOfReference(std::string_view reference) {
    std::size_t column = 0;
    std::size_t letters = 0;
    for (char c : reference) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c < 'A' || c > 'Z')
            break;
        // Letters are base-26 digits counted from 1, in either case: "AB" gives 1, then 1 * 26 + 2
        // = 28, returned as 27.
        column = column * 26 + static_cast<std::size_t>(c - 'A' + 1);
        if (++letters > 3 || column > kMaxColumns)
            return std::nullopt;
    }
    if (letters == 0)
        return std::nullopt;
    // Only digits may follow the letters, so "A1B" fails; letters alone still give a column, but
    // no row.
    for (char c : reference.substr(letters)) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    return column - 1;
}

std::optional<std::size_t> RowOfReference(std::string_view reference) {
    if (!ColumnOfReference(reference))
        return std::nullopt;
    const std::size_t digits = reference.find_first_of("0123456789");
    return digits == std::string_view::npos ? std::nullopt
                                            : ParseRowNumber(reference.substr(digits));
}

std::optional<std::size_t> ParseRowNumber(std::string_view text) {
    std::size_t row = 0;
    // The text must be digits only (no sign or space) and fit a size_t; "0" fails too.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), row);
    if (error != std::errc() || end != text.data() + text.size() || row < 1 || row > kMaxRow)
        return std::nullopt;
    return row;
}

}  // namespace pos::sheets
