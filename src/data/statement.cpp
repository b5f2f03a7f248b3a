/*
 * Borrows a cached prepared statement from the connection for one use and marks it busy until the
 * Statement ends. Each Bind wraps its argument in a Value and binds it through BindValue. Each
 * read asks ReadColumn for a given column kind, so the conversion rules live there.
 */
#include "data/statement.h"

#include <stdexcept>

#include "data/column_kind.h"
#include "data/connection.h"
#include "data/sqlite_handle.h"
#include "data/value_binding.h"

namespace pos::data {

Statement::Statement(Connection& connection, const std::string& sql)
    : prepared_(connection.PreparedNative(sql)), stmt_(prepared_.stmt.get()) {
    // A constructor that throws runs no destructor, so the flag belonging to the statement's
    // current user is left set.
    if (prepared_.inUse)
        throw std::logic_error("a statement used twice at once: " + sql);
    prepared_.inUse = true;
}

Statement::~Statement() {
    prepared_.inUse = false;
    // Resetting ends the statement's current run, and clearing the bindings keeps one use's
    // parameters from reaching the next.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

Statement& Statement::Bind(int index, std::string_view text) {
    BindValue(stmt_, index, Value(text));
    return *this;
}

Statement& Statement::Bind(int index, Money amount) {
    BindValue(stmt_, index, Value(amount));
    return *this;
}

Statement& Statement::Bind(int index, double number) {
    BindValue(stmt_, index, Value(number));
    return *this;
}

Statement& Statement::Bind(int index, std::int64_t number) {
    // Value takes a long long, so the cast selects that constructor even where std::int64_t is a
    // different type of the same size.
    BindValue(stmt_, index, Value(static_cast<long long>(number)));
    return *this;
}

Statement& Statement::Bind(int index, DateTime at) {
    BindValue(stmt_, index, Value(at));
    return *this;
}

Statement& Statement::Bind(int index, bool flag) {
    BindValue(stmt_, index, Value(flag));
    return *this;
}

Statement& Statement::BindNull(int index) {
    BindValue(stmt_, index, Value());
    return *this;
}

bool Statement::Step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    // Anything other than a row goes through CheckSqlite. DONE comes back here as false, and an
    // error throws with the statement's text attached.
    CheckSqlite(sqlite3_db_handle(stmt_), rc, sqlite3_sql(stmt_));
    return false;
}

int Statement::Run() {
    while (Step()) {
    }
    return sqlite3_changes(sqlite3_db_handle(stmt_));
}

bool Statement::IsNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

std::string Statement::Text(int column) const {
    return ReadColumn(stmt_, column, ColumnKind::Text).AsText();
}

Money Statement::MoneyAt(int column) const {
    return ReadColumn(stmt_, column, ColumnKind::Currency).AsMoney();
}

double Statement::Float(int column) const {
    return ReadColumn(stmt_, column, ColumnKind::Float).AsFloat();
}

std::int64_t Statement::Integer(int column) const {
    return ReadColumn(stmt_, column, ColumnKind::Integer).AsInteger();
}

DateTime Statement::DateTimeAt(int column) const {
    return ReadColumn(stmt_, column, ColumnKind::DateTime).AsDateTime();
}

bool Statement::Flag(int column) const {
    return ReadColumn(stmt_, column, ColumnKind::Boolean).AsBool();
}

}  // namespace pos::data
