/*
 * Turns SQLite failure codes into DatabaseError, with text built from the code, the database file
 * and the engine's own message.
 */
#include "data/sqlite_handle.h"

#include "data/database_error.h"
#include "data/database_failure_text.h"

namespace pos::data {
namespace {

std::filesystem::path FileOf(sqlite3* db) {
    // An empty path stands for either no handle or no file name for the main database.
    const char* file = db != nullptr ? sqlite3_db_filename(db, "main") : nullptr;
    return file != nullptr ? std::filesystem::path(file) : std::filesystem::path();
}

}  // namespace

void ThrowEngineFailure(sqlite3* db, int rc, std::string_view engineText,
                        std::string_view statement) {
    throw DatabaseError(EngineFailureText(rc, FileOf(db), engineText, statement));
}

void CheckSqlite(sqlite3* db, int rc, const std::string& statement) {
    // ROW and DONE also pass, so the result of a step can be checked directly.
    if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE)
        return;
    // The handle's message belongs to its last failure, which need not be this one.
    const bool ownMessage = db != nullptr && sqlite3_errcode(db) != SQLITE_OK;
    ThrowEngineFailure(db, rc, ownMessage ? sqlite3_errmsg(db) : sqlite3_errstr(rc), statement);
}

StatementHandle Prepare(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &raw, nullptr);
    // The statement is owned before the check, so any statement returned alongside an error is
    // still finalized. SQLite returns OK with no statement for text that is empty or only
    // comments, which is why there is a second check.
    StatementHandle stmt(raw);
    CheckSqlite(db, rc, sql);
    if (!stmt)
        throw DatabaseError(ProgramFaultText("语句为空", sql));
    return stmt;
}

void ExecuteScript(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        // The message is copied before sqlite3_free releases it.
        std::string message = error != nullptr ? error : sqlite3_errstr(rc);
        sqlite3_free(error);
        ThrowEngineFailure(db, rc, message, sql);
    }
}

}  // namespace pos::data
