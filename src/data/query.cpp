/*
 * Holds the result of a statement run on a Connection, with a cursor over its rows and editing of
 * single-table results. Open translates sql_ and accepts only queries. It either reads every row
 * through the connection's cached statement, or, when fetchOnDemand_ is set, keeps its own
 * statement in pending_ and reads 64-row batches as navigation needs them. rows_ holds the values,
 * and rowIds_ holds SQLite row ids when the column set has one. Append or Edit fill editBuffer_,
 * SetField marks assigned_, and Post writes only the marked columns to table_.
 */
#include "data/query.h"

#include "data/connection.h"
#include "data/database_error.h"
#include "data/database_failure_text.h"
#include "data/value_binding.h"

namespace pos::data {
namespace {

// Returned by reference for unset parameters and empty results. Its static lifetime keeps those
// references valid.
const Value kNull;

// Doubles embedded quotes, so the name a"b becomes "a""b".
std::string QuoteName(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

// Resets a statement whatever happens, so the cached statement is reusable.
class ResetOnExit {
public:
    explicit ResetOnExit(sqlite3_stmt* stmt) : stmt_(stmt) {}
    // Also runs when CheckSqlite throws, so the cached statement comes back unstepped and with no
    // old values bound.
    ~ResetOnExit() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    ResetOnExit(const ResetOnExit&) = delete;
    ResetOnExit& operator=(const ResetOnExit&) = delete;

private:
    sqlite3_stmt* stmt_;
};

}  // namespace

Query::Query(Connection& connection) : connection_(connection) {}

Query::~Query() = default;

// The number of rows read per step of an on-demand fetch.
constexpr std::size_t kFetchBatch = 64;

// Keeps sql_ and params_, so a later Open reruns the same text with the same values.
void Query::Close() {
    pending_.reset();
    state_ = State::Inactive;
    table_.clear();
    columns_.reset();
    rows_.clear();
    rowIds_.clear();
    current_ = 0;
    eof_ = bof_ = true;
    editBuffer_.clear();
    assigned_.clear();
}

void Query::SetSql(std::string text) {
    Close();
    sql_ = std::move(text);
}

// The key is folded, and a leading colon is dropped, so ":X" and "X" set the same parameter.
void Query::SetParam(std::string_view name, Value value) {
    std::string key = FoldCase(name);
    if (!key.empty() && key.front() == ':')
        key.erase(0, 1);
    params_[key] = std::move(value);
}

// A parameter never set is bound as kNull, not left as it was.
void Query::BindParameters(PreparedStatement& p) {
    for (const auto& parameter : p.parameters) {
        auto found = params_.find(parameter.name);
        const Value& value = found != params_.end() ? found->second : kNull;
        BindValue(p.stmt.get(), parameter.index, value, parameter.kind);
    }
}

// Values are read through statementIndexes, so the result's column order need not match the
// statement's. When rowIdIndex is negative, nothing is added to rowIds_.
void Query::ReadRow(const PreparedStatement& p) const {
    const ResultColumns& columns = *p.columns;
    sqlite3_stmt* stmt = p.stmt.get();
    std::vector<Value> row;
    row.reserve(columns.names.size());
    for (std::size_t i = 0; i < columns.names.size(); ++i) {
        row.push_back(ReadColumn(stmt, columns.statementIndexes[i], columns.kinds[i]));
    }
    rows_.push_back(std::move(row));
    if (columns.rowIdIndex >= 0)
        rowIds_.push_back(sqlite3_column_int64(stmt, columns.rowIdIndex));
}

// Reads at most n rows. At SQLITE_DONE or on an error, pending_ is dropped before CheckSqlite can
// throw. With 10 rows left and n = 64, it reads 10, drops the statement and returns true; the next
// call returns false at once.
bool Query::FetchMore(std::size_t n) const {
    if (!pending_)
        return false;
    std::size_t before = rows_.size();
    while (rows_.size() - before < n) {
        int rc = sqlite3_step(pending_->stmt.get());
        if (rc == SQLITE_ROW) {
            ReadRow(*pending_);
            continue;
        }
        // Done or failed: either way the statement and its read lock go now.
        pending_.reset();
        CheckSqlite(connection_.Handle(), rc, sql_);
        break;
    }
    return rows_.size() > before;
}

void Query::FetchAll() const {
    while (FetchMore(kFetchBatch)) {
    }
}

int Query::RecordCount() const {
    FetchAll();
    return static_cast<int>(rows_.size());
}

// State becomes Browse only after rows are read, so a failure leaves the query Inactive.
void Query::Open() {
    Close();
    const TranslatedStatement& t = connection_.Translate(sql_);
    if (t.kind != TranslatedStatement::Kind::Query) {
        throw DatabaseError(ProgramFaultText("不是查询语句", sql_));
    }
    // With an owned statement, the shared cached statement stays free while rows are still
    // pending. Reading the first batch here makes errors surface in Open, and the catch clears the
    // partial state.
    if (fetchOnDemand_) {
        std::unique_ptr<PreparedStatement> own = connection_.PrepareOwn(sql_);
        BindParameters(*own);
        columns_ = own->columns;
        pending_ = std::move(own);
        table_ = t.editableTable;
        try {
            FetchMore(kFetchBatch);
        } catch (...) {
            Close();
            throw;
        }
        state_ = State::Browse;
        First();
        return;
    }
    PreparedStatement& p = connection_.Prepared(sql_);
    sqlite3_stmt* stmt = p.stmt.get();
    ResetOnExit reset(stmt);
    BindParameters(p);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        ReadRow(p);
    // A failed step discards the rows read so far, before CheckSqlite throws.
    if (rc != SQLITE_DONE) {
        rows_.clear();
        rowIds_.clear();
    }
    CheckSqlite(connection_.Handle(), rc, sql_);
    columns_ = p.columns;
    table_ = t.editableTable;
    state_ = State::Browse;
    First();
}

// A select-into does not go through a prepared statement here; RunSelectInto runs it and returns
// its count.
int Query::Exec() {
    Close();
    const TranslatedStatement& t = connection_.Translate(sql_);
    if (t.kind == TranslatedStatement::Kind::SelectInto) {
        return connection_.RunSelectInto(t);
    }
    bool changesSchema = t.changesSchema;
    int changes;
    {
        PreparedStatement& p = connection_.Prepared(sql_);
        sqlite3_stmt* stmt = p.stmt.get();
        ResetOnExit reset(stmt);
        BindParameters(p);
        int rc;
        // Any rows the command yields are stepped over and dropped.
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
        CheckSqlite(connection_.Handle(), rc, sql_);
        changes = sqlite3_changes(connection_.Handle());
    }
    if (changesSchema)
        connection_.SchemaChanged();
    return changes;
}

void Query::RequireOpen() const {
    if (state_ == State::Inactive)
        throw DatabaseError(ProgramFaultText("查询未打开", sql_));
}

// table_ is non-empty only when the translation found a "select * from T" over one table.
void Query::RequireEditable() const {
    RequireOpen();
    if (table_.empty())
        throw DatabaseError(ProgramFaultText("结果不能修改", sql_));
}

// bof_ is set even when rows exist; eof_ is set only for an empty result.
void Query::First() {
    current_ = 0;
    bof_ = true;
    eof_ = rows_.empty();
}

void Query::Last() {
    FetchAll();
    current_ = rows_.empty() ? 0 : rows_.size() - 1;
    eof_ = true;
    bof_ = rows_.empty();
}

// At the last loaded row, this fetches one more batch first. At the true end it sets eof_ and
// leaves current_ where it was.
void Query::Next() {
    if (current_ + 1 >= rows_.size())
        FetchMore(kFetchBatch);
    if (current_ + 1 < rows_.size()) {
        ++current_;
        bof_ = false;
        eof_ = false;
    } else {
        eof_ = true;
    }
}

void Query::Prior() {
    if (current_ > 0 && !rows_.empty()) {
        --current_;
        eof_ = false;
        bof_ = false;
    } else {
        bof_ = true;
    }
}

// recNo is 1-based. With 64 rows loaded and a statement pending, MoveTo(100) fetches one more
// batch, then moves to index 99 if that row exists.
void Query::MoveTo(int recNo) {
    while (pending_ && static_cast<int>(rows_.size()) < recNo)
        FetchMore(kFetchBatch);
    if (recNo < 1 || recNo > static_cast<int>(rows_.size())) {
        throw DatabaseError("记录号超出范围: " + std::to_string(recNo));
    }
    current_ = static_cast<std::size_t>(recNo - 1);
    eof_ = false;
    bof_ = false;
}

// Returns -1 before any Open has set columns_. Otherwise it compares folded names one by one and
// returns the first match.
int Query::ColumnIndex(std::string_view name) const {
    if (!columns_)
        return -1;
    std::string folded = FoldCase(name);
    const auto& names = columns_->folded;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == folded)
            return static_cast<int>(i);
    }
    return -1;
}

const std::vector<std::string>& Query::FieldNames() const {
    static const std::vector<std::string> none;
    return columns_ ? columns_->names : none;
}

bool Query::HasField(std::string_view name) const {
    return ColumnIndex(name) >= 0;
}

// During Insert or Edit, this reads the buffer, so values set but not yet posted are visible.
const Value& Query::FieldAt(int column) const {
    RequireOpen();
    if (column < 0 || column >= static_cast<int>(FieldNames().size())) {
        throw DatabaseError("字段序号超出范围");
    }
    if (state_ == State::Insert || state_ == State::Edit) {
        return editBuffer_[static_cast<std::size_t>(column)];
    }
    if (rows_.empty())
        return kNull;
    return rows_[current_][static_cast<std::size_t>(column)];
}

// row is 0-based and must already be fetched; this never fetches more rows. The error shows it
// 1-based.
const Value& Query::FieldOfRow(int row, std::string_view name) const {
    RequireOpen();
    int column = ColumnIndex(name);
    if (column < 0)
        throw DatabaseError("找不到字段 " + std::string(name));
    if (row < 0 || row >= static_cast<int>(rows_.size()))
        throw DatabaseError("记录号超出范围: " + std::to_string(row + 1));
    return rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

const Value& Query::FieldByName(std::string_view name) const {
    RequireOpen();
    int column = ColumnIndex(name);
    if (column < 0)
        throw DatabaseError("找不到字段 " + std::string(name));
    return FieldAt(column);
}

void Query::Append() {
    RequireEditable();
    FetchAll();  // the new row goes after every row of the result
    state_ = State::Insert;
    editBuffer_.assign(FieldNames().size(), Value());
    assigned_.assign(FieldNames().size(), false);
}

// Copies the current row, so columns left unassigned keep their values in the buffer.
void Query::Edit() {
    RequireEditable();
    if (rows_.empty())
        throw DatabaseError(ProgramFaultText("没有可修改的记录", sql_));
    state_ = State::Edit;
    editBuffer_ = rows_[current_];
    assigned_.assign(FieldNames().size(), false);
}

// A column with no known kind keeps the value exactly as given.
void Query::SetField(std::string_view name, Value value) {
    if (state_ != State::Insert && state_ != State::Edit) {
        throw DatabaseError(ProgramFaultText("不在编辑或插入状态", sql_));
    }
    int column = ColumnIndex(name);
    if (column < 0)
        throw DatabaseError("找不到字段 " + std::string(name));
    auto i = static_cast<std::size_t>(column);
    const auto& kind = columns_->kinds[i];
    // Convert now, so a text that is not a number fails at the assignment.
    editBuffer_[i] = kind ? ConvertToKind(value, *kind) : std::move(value);
    assigned_[i] = true;
}

// Outside Insert or Edit, this does nothing. In an edit that assigned columns 0 and 2 of a table
// T, the statement is update "T" set "a" = ?, "c" = ? where rowid = ?, with the row id bound at
// index 3. An edit with nothing assigned runs no statement.
void Query::Post() {
    if (state_ != State::Insert && state_ != State::Edit)
        return;
    const ResultColumns& columns = *columns_;
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < assigned_.size(); ++i) {
        if (assigned_[i])
            changed.push_back(i);
    }
    std::string sql;
    if (state_ == State::Insert) {
        if (changed.empty()) {
            sql = "insert into " + QuoteName(table_) + " default values";
        } else {
            std::string names;
            std::string marks;
            for (std::size_t k = 0; k < changed.size(); ++k) {
                names += (k > 0 ? ", " : "") + QuoteName(columns.names[changed[k]]);
                marks += (k > 0 ? ", ?" : "?");
            }
            sql = "insert into " + QuoteName(table_) + " (" + names + ") values (" + marks + ")";
        }
    } else if (!changed.empty()) {
        sql = "update " + QuoteName(table_) + " set ";
        for (std::size_t k = 0; k < changed.size(); ++k) {
            sql += (k > 0 ? ", " : "") + QuoteName(columns.names[changed[k]]) + " = ?";
        }
        sql += " where rowid = ?";
    }
    if (!sql.empty()) {
        PreparedStatement& p = connection_.PreparedNative(sql);
        sqlite3_stmt* stmt = p.stmt.get();
        ResetOnExit reset(stmt);
        int index = 1;
        for (std::size_t column : changed) {
            BindValue(stmt, index++, editBuffer_[column], columns.kinds[column]);
        }
        if (state_ == State::Edit)
            sqlite3_bind_int64(stmt, index, rowIds_[current_]);
        CheckSqlite(connection_.Handle(), sqlite3_step(stmt), sql);
    }
    // The kept row is the buffer, not a re-read, so defaults filled in by the database do not
    // appear in rows_.
    if (state_ == State::Insert) {
        rows_.push_back(std::move(editBuffer_));
        rowIds_.push_back(sqlite3_last_insert_rowid(connection_.Handle()));
        current_ = rows_.size() - 1;
        bof_ = false;
    } else {
        rows_[current_] = std::move(editBuffer_);
    }
    eof_ = false;
    editBuffer_.clear();
    assigned_.clear();
    state_ = State::Browse;
}

void Query::Cancel() {
    if (state_ == State::Insert || state_ == State::Edit) {
        editBuffer_.clear();
        assigned_.clear();
        state_ = State::Browse;
    }
}

// Any pending insert or edit is dropped first, then the current row is deleted by its row id.
void Query::Delete() {
    RequireEditable();
    Cancel();
    if (rows_.empty())
        throw DatabaseError(ProgramFaultText("没有可删除的记录", sql_));
    const std::string sql = "delete from " + QuoteName(table_) + " where rowid = ?";
    PreparedStatement& p = connection_.PreparedNative(sql);
    {
        ResetOnExit reset(p.stmt.get());
        sqlite3_bind_int64(p.stmt.get(), 1, rowIds_[current_]);
        CheckSqlite(connection_.Handle(), sqlite3_step(p.stmt.get()), sql);
    }
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(current_));
    rowIds_.erase(rowIds_.begin() + static_cast<std::ptrdiff_t>(current_));
    // The cursor moves back only when the last row was deleted. With 3 rows at index 2, it moves
    // to 1; deleting the only row leaves index 0 with both bof_ and eof_ set.
    if (current_ >= rows_.size() && current_ > 0)
        --current_;
    eof_ = rows_.empty();
    bof_ = rows_.empty();
}

}  // namespace pos::data
