#pragma once

#include <functional>
#include <initializer_list>
#include <string>

#include "data/column_kind.h"
#include "data/sqlite_handle.h"
#include "data/value.h"

namespace pos::data {

class Connection;

// One SQLite statement run many times over, for work on whole files (an
// import of thousands of goods) where a query per row would be too slow.
// Plain SQLite text, positional parameters (?); values are bound in their
// physical form, as the station's queries store them.
class BulkStatement {
public:
    BulkStatement(Connection& connection, const std::string& sql);

    // Binds the values in order, runs the statement to its end and resets it.
    // Returns the number of rows changed. Throws DatabaseError.
    int Run(std::initializer_list<Value> values);

    // Binds the values, then hands each result row's columns, read in the
    // kinds given, to `row`. Throws DatabaseError.
    void ForEachRow(std::initializer_list<Value> values, std::initializer_list<ColumnKind> kinds,
                    const std::function<void(const std::vector<Value>&)>& row);

private:
    void Bind(std::initializer_list<Value> values);

    sqlite3* db_;
    std::string sql_;
    StatementHandle stmt_;
};

}  // namespace pos::data
