/*
 * Wraps one prepared SQLite statement. The constructor prepares the SQL and binds values to ?1,
 * ?2, ... in order. Step moves through the rows, and the accessors read the current row. Columns
 * can be read only after Step has returned true.
 */
#include "store/till_rows.h"

namespace pos::store {

TillStatement::TillStatement(sqlite3* db, const std::string& sql,
                             const std::vector<TillValue>& binds)
    : db_(db), sql_(sql), stmt_(data::Prepare(db, sql)) {
    for (std::size_t i = 0; i < binds.size(); ++i) {
        // SQLite numbers parameters from 1, so binds[0] goes to ?1.
        const int at = static_cast<int>(i + 1);
        int rc = SQLITE_OK;
        // A monostate binds nothing and rc stays SQLITE_OK, so that parameter stays NULL.
        if (const auto* n = std::get_if<long long>(&binds[i]))
            rc = sqlite3_bind_int64(stmt_.get(), at, *n);
        else if (const auto* d = std::get_if<double>(&binds[i]))
            rc = sqlite3_bind_double(stmt_.get(), at, *d);
        else if (const auto* s = std::get_if<std::string>(&binds[i]))
            rc = sqlite3_bind_text(stmt_.get(), at, s->data(), static_cast<int>(s->size()),
                                   SQLITE_TRANSIENT);
        data::CheckSqlite(db_, rc, sql_);
    }
}

bool TillStatement::Step() {
    const int rc = sqlite3_step(stmt_.get());
    if (rc == SQLITE_ROW)
        return true;
    data::CheckSqlite(db_, rc, sql_);
    return false;
}

std::string TillStatement::Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_.get(), column));
    // The length comes from sqlite3_column_bytes, so text with embedded NULs is kept whole. A NULL
    // column gives an empty string.
    return text != nullptr
               ? std::string(text,
                             static_cast<std::size_t>(sqlite3_column_bytes(stmt_.get(), column)))
               : std::string();
}

}  // namespace pos::store
