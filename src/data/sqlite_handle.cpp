#include "data/sqlite_handle.h"

#include "data/database_error.h"

namespace pos::data {

void CheckSqlite(sqlite3* db, int rc, const std::string& what) {
    if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE)
        return;
    std::string message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    throw DatabaseError(what + ": " + message);
}

StatementHandle Prepare(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &raw, nullptr);
    StatementHandle stmt(raw);
    CheckSqlite(db, rc, sql);
    if (!stmt)
        throw DatabaseError(sql + ": empty statement");
    return stmt;
}

void ExecuteScript(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        std::string message = error != nullptr ? error : sqlite3_errstr(rc);
        sqlite3_free(error);
        throw DatabaseError(sql + ": " + message);
    }
}

}  // namespace pos::data
