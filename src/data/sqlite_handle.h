#pragma once

#include <sqlite3.h>

#include <memory>
#include <string>

namespace pos::data {

struct SqliteCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};

using SqliteHandle = std::unique_ptr<sqlite3, SqliteCloser>;
using StatementHandle = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Throws DatabaseError with the engine's message when rc is not OK/ROW/DONE.
void CheckSqlite(sqlite3* db, int rc, const std::string& what);

// Prepares one statement; throws DatabaseError naming the SQL on failure.
StatementHandle Prepare(sqlite3* db, const std::string& sql);

// Runs SQL without a result (may hold several statements).
void ExecuteScript(sqlite3* db, const std::string& sql);

}  // namespace pos::data
