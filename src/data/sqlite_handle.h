#pragma once

#include <sqlite3.h>

#include <memory>
#include <string>
#include <string_view>

namespace pos::data {

struct SqliteCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};

using SqliteHandle = std::unique_ptr<sqlite3, SqliteCloser>;
using StatementHandle = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Throws DatabaseError when rc is not OK/ROW/DONE: what went wrong with which
// file and what to do, then the engine's message (and, for a fault of the
// program, the statement) as the detail line.
void CheckSqlite(sqlite3* db, int rc, const std::string& statement);

// The DatabaseError of a failure rc of the engine on db's file.
[[noreturn]] void ThrowEngineFailure(sqlite3* db, int rc, std::string_view engineText,
                                     std::string_view statement);

// Prepares one statement; throws DatabaseError on failure.
StatementHandle Prepare(sqlite3* db, const std::string& sql);

// Runs SQL without a result (may hold several statements).
void ExecuteScript(sqlite3* db, const std::string& sql);

}  // namespace pos::data
