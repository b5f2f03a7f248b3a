#pragma once

#include <sqlite3.h>

#include <optional>

#include "data/column_kind.h"
#include "data/value.h"

namespace pos::data {

// The value as a column of that kind holds it: "￥12.50" becomes money 12.5,
// "2026-04-01" a date-time, an empty text for a number column becomes null.
Value ConvertToKind(const Value& value, ColumnKind kind);

// Binds a value in its physical form: money as whole ten-thousandths,
// date-times as "yyyy-MM-dd HH:mm:ss", booleans as 0/1. With a kind given,
// the value is converted to it first.
void BindValue(sqlite3_stmt* stmt, int index, const Value& value,
               std::optional<ColumnKind> kind = std::nullopt);

// Reads column i of the current row in the column's kind; without a kind,
// by the stored value's own type.
Value ReadColumn(sqlite3_stmt* stmt, int i, std::optional<ColumnKind> kind);

}  // namespace pos::data
