/*
 * Wraps one prepared SQLite statement so it can be run many times with new values. The constructor
 * prepares it once on the connection's handle. Run and ForEachRow both go through Bind first, and
 * both reset the statement before checking the final result code.
 */
#include "data/bulk_statement.h"

#include <vector>

#include "data/connection.h"
#include "data/value_binding.h"

namespace pos::data {

BulkStatement::BulkStatement(Connection& connection, const std::string& sql)
    : db_(connection.Handle()), sql_(sql), stmt_(Prepare(db_, sql)) {}

void BulkStatement::Bind(std::initializer_list<Value> values) {
    // The reset comes before clearing bindings so that a statement left mid-run by an earlier call
    // is rewound. Clearing stops values from a longer earlier list from leaking into a shorter
    // one.
    sqlite3_reset(stmt_.get());
    sqlite3_clear_bindings(stmt_.get());
    int index = 1;
    for (const Value& value : values)
        BindValue(stmt_.get(), index++, value);
}

int BulkStatement::Run(std::initializer_list<Value> values) {
    Bind(values);
    int rc;
    while ((rc = sqlite3_step(stmt_.get())) == SQLITE_ROW) {
    }
    // Run discards any result rows. The reset comes before CheckSqlite so that the statement is
    // ready again even when the step failed and throws.
    sqlite3_reset(stmt_.get());
    CheckSqlite(db_, rc, sql_);
    return sqlite3_changes(db_);
}

void BulkStatement::ForEachRow(std::initializer_list<Value> values,
                               std::initializer_list<ColumnKind> kinds,
                               const std::function<void(const std::vector<Value>&)>& row) {
    Bind(values);
    // One vector is overwritten for every row, so the callback must copy any values it keeps.
    // Column i is read as the i-th kind given.
    std::vector<Value> columns(kinds.size());
    int rc;
    while ((rc = sqlite3_step(stmt_.get())) == SQLITE_ROW) {
        int i = 0;
        for (ColumnKind kind : kinds) {
            columns[static_cast<std::size_t>(i)] = ReadColumn(stmt_.get(), i, kind);
            ++i;
        }
        row(columns);
    }
    sqlite3_reset(stmt_.get());
    CheckSqlite(db_, rc, sql_);
}

}  // namespace pos::data
