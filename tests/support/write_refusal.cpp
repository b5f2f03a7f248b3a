/*
 * Makes one SQLite connection refuse writes, either by switching it to query-only or by capping
 * its page count just above the current size; AllowWrites undoes both settings.
 */
#include "support/write_refusal.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "data/sqlite_handle.h"

namespace pos::test {
namespace {

void Pragma(sqlite3* db, const std::string& sql) {
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
}

int PageCount(sqlite3* db) {
    sqlite3_stmt* raw = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, "pragma page_count", -1, &raw, nullptr), SQLITE_OK);
    data::StatementHandle statement(raw);
    EXPECT_EQ(sqlite3_step(raw), SQLITE_ROW);
    return sqlite3_column_int(raw, 0);
}

}  // namespace

// Full caps the file at its current page count plus roomPages. For example, a 10-page file with
// roomPages 2 may grow to 12 pages, and a write needing a 13th page fails.
void RefuseWrites(sqlite3* db, Refusal refusal, int roomPages) {
    if (refusal == Refusal::ReadOnly)
        Pragma(db, "pragma query_only=1");
    else
        Pragma(db, "pragma max_page_count=" + std::to_string(PageCount(db) + roomPages));
}

void AllowWrites(sqlite3* db) {
    Pragma(db, "pragma query_only=0");
    Pragma(db, "pragma max_page_count=1073741823");
}

}  // namespace pos::test
