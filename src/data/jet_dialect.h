#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pos::data {

// A statement of the station's SQL dialect turned into what SQLite runs.
struct TranslatedStatement {
    enum class Kind { Query, Command, SelectInto };
    Kind kind = Kind::Command;
    std::string sql;  // for Query and Command

    // "select [top N] * into Target from Source"
    std::string intoTarget;
    std::string intoSource;
    std::optional<long> intoLimit;

    // "select * from T ...": rows can be edited, appended and deleted.
    std::string editableTable;
    // Tables named after from / join / into / update / table.
    std::vector<std::string> tables;
    // Parameter letter (lower case, without the colon) -> the column it is
    // compared with, so its value can be bound in that column's kind.
    std::map<std::string, std::string> parameterColumns;
    // True when the statement changes tables (drop, select into).
    bool changesSchema = false;
};

// The row id column added to editable queries; never shown as a field.
inline constexpr const char* kRowIdColumn = "__pos_rowid";

// Translates a statement text: "top N" becomes LIMIT N, "delete * from"
// becomes "delete from", select-into is split out. Names compare without
// regard to case in SQLite already, and Chinese names need no quoting.
// Any byte string is accepted, in time linear in its length; a top count past
// what SQLite takes limits nothing.
TranslatedStatement TranslateJet(const std::string& text);

}  // namespace pos::data
