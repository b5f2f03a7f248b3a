#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace pos::sheets {

// The 0-based column of a cell reference such as "C5" or "AB12" (the letters
// only count), or nothing when it is no reference or past Excel's last column.
std::optional<std::size_t> ColumnOfReference(std::string_view reference);

// The row number of a cell reference such as "C5", or nothing.
std::optional<std::size_t> RowOfReference(std::string_view reference);

// A row number as <row r="..."> gives it: 1 to Excel's last row.
std::optional<std::size_t> ParseRowNumber(std::string_view text);

}  // namespace pos::sheets
