#pragma once

#include <optional>
#include <string_view>

namespace pos::data {

// How the station treats a column. The declared SQL type of every column
// names its kind, so copies made by "select ... into" keep their kinds.
enum class ColumnKind { Text, Currency, Float, Integer, DateTime, Boolean };

std::optional<ColumnKind> KindFromDeclaredType(std::string_view declaredType);
std::string_view DeclaredTypeOf(ColumnKind kind);

}  // namespace pos::data
