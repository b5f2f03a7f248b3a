#pragma once

#include <sqlite3.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "data/sqlite_handle.h"

namespace pos::store {

using TillValue = std::variant<std::monostate, long long, double, std::string>;

// One statement on a till file, for SQL the store code writes itself; binds
// ?1, ?2, ... in order and steps through the rows.
class TillStatement {
public:
    TillStatement(sqlite3* db, const std::string& sql, const std::vector<TillValue>& binds = {});
    // False when the rows are done.
    bool Step();
    void Run() {
        while (Step()) {
        }
    }
    // Ends the statement's read of the file (copy the values out first): a
    // statement left stepped keeps its snapshot, and a write on this
    // connection fails at once when another one committed since.
    void Reset() { sqlite3_reset(stmt_.get()); }
    long long Integer(int column) const { return sqlite3_column_int64(stmt_.get(), column); }
    double Real(int column) const { return sqlite3_column_double(stmt_.get(), column); }
    bool IsNull(int column) const {
        return sqlite3_column_type(stmt_.get(), column) == SQLITE_NULL;
    }
    std::string Text(int column) const;

private:
    sqlite3* db_;
    std::string sql_;
    data::StatementHandle stmt_;
};

}  // namespace pos::store
