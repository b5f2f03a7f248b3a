/*
 * Manages one SQLite database file, caching dialect translations, prepared statements and table
 * column lists per text or name. Open resolves the data source, rejects missing, non-regular,
 * unwritable or non-database files, and only then adopts the handle; Configure then sets WAL and
 * full sync. Prepared and PreparedNative share one statement map, kept apart by a prefix byte on
 * native keys. Describe records result columns, the row id position and each parameter's column
 * kind. SchemaChanged and Close drop the caches, and Begin, Commit and Rollback map nesting onto
 * one immediate transaction plus numbered savepoints.
 */
#include "data/connection.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "data/database_error.h"
#include "data/database_failure_text.h"
#include "data/schema.h"

namespace pos::data {
namespace {

// Strips only spaces and tabs from both ends. An empty or all-blank view gives an empty string.
std::string Trim(std::string_view s) {
    std::size_t b = s.find_first_not_of(" \t");
    if (b == std::string_view::npos)
        return {};
    std::size_t e = s.find_last_not_of(" \t");
    return std::string(s.substr(b, e - b + 1));
}

// Doubles each embedded quote so any name becomes one SQL identifier: a"b becomes "a""b".
std::string Quote(const std::string& identifier) {
    std::string out = "\"";
    for (char c : identifier) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

}  // namespace

// Bytes outside A to Z, including those of multi-byte characters, pass through unchanged.
std::string FoldCase(std::string_view name) {
    std::string out(name);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

Connection::~Connection() {
    Close();
}

std::string Connection::DataSourceOf(const std::string& connectionString) {
    std::size_t start = 0;
    // The loop walks the semicolon-separated parts, and the key is trimmed and folded before
    // comparing. For "Provider=x; Data Source = a.mdb", the second part matches and "a.mdb" is
    // returned. The first match wins, and no match gives an empty string. When start equals size,
    // the loop makes one last pass over an empty part.
    while (start <= connectionString.size()) {
        std::size_t end = connectionString.find(';', start);
        if (end == std::string::npos)
            end = connectionString.size();
        std::string_view part(connectionString.data() + start, end - start);
        std::size_t eq = part.find('=');
        if (eq != std::string_view::npos && FoldCase(Trim(part.substr(0, eq))) == "data source") {
            return Trim(part.substr(eq + 1));
        }
        start = end + 1;
    }
    return {};
}

void Connection::Open(const std::string& connectionString, const std::filesystem::path& baseDir) {
    // Closing first means that a failed Open leaves the connection closed, not still on the
    // previous file.
    Close();
    std::string source = DataSourceOf(connectionString);
    if (source.empty())
        throw DatabaseError("连接字符串没有指定数据源");
    // A relative source resolves against baseDir, not the working directory.
    std::filesystem::path path = std::filesystem::path(source).is_absolute()
                                     ? std::filesystem::path(source)
                                     : baseDir / source;
    // The checks use error codes, so a file that cannot be examined is reported as missing.
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        throw DatabaseError(DatabaseFileTitle(path) + " 不存在。" + RestoreAdvice(path));
    }
    if (!std::filesystem::is_regular_file(path, ec)) {
        throw DatabaseError(DatabaseFileTitle(path) + " 不是一个文件（可能是文件夹）。" +
                            RestoreAdvice(path));
    }
    sqlite3* raw = nullptr;
    // The flags do not include SQLITE_OPEN_CREATE, so a file that has vanished since the checks
    // gives an error rather than a new empty database.
    int rc =
        sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    // The handle is owned at once, so it is closed on every throw below, including when the open
    // failed but still returned a handle.
    SqliteHandle db(raw);
    if (rc != SQLITE_OK) {
        // When a handle exists, its message is more specific than the generic text for the result
        // code.
        std::string message = raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
        throw DatabaseError(EngineFailureText(rc, path, message));
    }
    // Write access is checked both here and through the engine's view of main, which reports
    // whether the engine opened the file read-only.
    if (access(path.c_str(), W_OK) != 0) {
        throw DatabaseError(EngineFailureText(SQLITE_READONLY, path, std::strerror(errno)));
    }
    if (sqlite3_db_readonly(db.get(), "main") == 1) {
        throw DatabaseError(EngineFailureText(SQLITE_READONLY, path, ""));
    }
    // From the first read on: another process of the till (pos-sync, a second
    // window) may be recovering or checkpointing the log just then, which is
    // a wait, not a fault.
    sqlite3_busy_timeout(db.get(), 5000);
    // Reading the schema proves the file is a database.
    auto probe = Prepare(db.get(), "select count(*) from sqlite_master");
    // Reading sqlite_master makes the engine read the file header, so a file that is not a
    // database fails here.
    CheckSqlite(db.get(), sqlite3_step(probe.get()), "select count(*) from sqlite_master");
    // The probe is finalized before the handle is adopted, so no statement stays open on it.
    probe.reset();
    // db_ and path_ change only after every check has passed, so IsOpen stays false after any
    // failure.
    db_ = std::move(db);
    path_ = path;
}

void Connection::Configure() {
    sqlite3_busy_timeout(Handle(), 5000);
    // Switching to WAL returns a row, so it is stepped as a statement. The busy timeout set just
    // before lets it wait for a lock held elsewhere.
    auto stmt = Prepare(Handle(), "pragma journal_mode=wal");
    CheckSqlite(Handle(), sqlite3_step(stmt.get()), "pragma journal_mode");
    stmt.reset();
    ExecuteScript(Handle(), "pragma synchronous=full");
}

void Connection::Close() {
    // Cached statements are finalized before the handle they belong to. A transaction still open
    // ends with the handle, so depth_ returns to 0.
    statements_.clear();
    translations_.clear();
    columns_.clear();
    depth_ = 0;
    db_.reset();
}

sqlite3* Connection::Handle() const {
    if (!db_)
        throw DatabaseError("数据库未连接");
    return db_.get();
}

bool Connection::TableExists(const std::string& table) {
    auto& p =
        PreparedNative("select 1 from sqlite_master where type='table' and name=?1 collate nocase");
    // The reset comes first because the cached statement may still be positioned after an earlier
    // call that threw before its own reset.
    sqlite3_reset(p.stmt.get());
    sqlite3_bind_text(p.stmt.get(), 1, table.data(), static_cast<int>(table.size()),
                      SQLITE_TRANSIENT);
    int rc = sqlite3_step(p.stmt.get());
    CheckSqlite(Handle(), rc, "table lookup");
    bool exists = rc == SQLITE_ROW;
    sqlite3_reset(p.stmt.get());
    return exists;
}

const std::vector<ColumnInfo>& Connection::Columns(const std::string& table) {
    // The cache key is the folded name, so "Goods" and "GOODS" share one entry until SchemaChanged
    // or Close.
    std::string key = FoldCase(table);
    auto found = columns_.find(key);
    if (found != columns_.end())
        return found->second;
    if (!TableExists(table))
        throw DatabaseError(DatabaseFileTitle(path_) + " 中没有数据表 " + table +
                            "，操作没有完成。请联系维护人员。");
    // table_info gives one row per column, with the name in column 1 and the declared type in
    // column 2. A column declared without a type gives NULL, which is kept as an empty string with
    // no kind.
    auto stmt = Prepare(Handle(), "pragma table_info(" + Quote(table) + ")");
    std::vector<ColumnInfo> columns;
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        ColumnInfo c;
        c.name = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 1));
        const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 2));
        c.declaredType = type != nullptr ? type : "";
        c.kind = KindFromDeclaredType(c.declaredType);
        columns.push_back(std::move(c));
    }
    CheckSqlite(Handle(), rc, "table_info " + table);
    return columns_.emplace(key, std::move(columns)).first->second;
}

const TranslatedStatement& Connection::Translate(const std::string& text) {
    // The key is the exact text, so texts that differ only in case or spacing are translated
    // separately. SchemaChanged keeps these entries, since a translation depends only on the text.
    auto found = translations_.find(text);
    if (found != translations_.end())
        return found->second;
    return translations_.emplace(text, TranslateJet(text)).first->second;
}

std::optional<ColumnKind> Connection::KindOfColumn(const std::vector<std::string>& tables,
                                                   const std::string& column) {
    std::string wanted = FoldCase(column);
    // Tables are searched in order, and the first that has the column decides. Tables that do not
    // exist are skipped, so an unknown column gives nullopt rather than an error.
    for (const auto& table : tables) {
        if (!TableExists(table))
            continue;
        for (const auto& c : Columns(table)) {
            if (FoldCase(c.name) == wanted)
                return c.kind;
        }
    }
    return std::nullopt;
}

std::unique_ptr<PreparedStatement> Connection::Describe(const std::string& sql,
                                                        const TranslatedStatement* translated) {
    auto p = std::make_unique<PreparedStatement>();
    p->stmt = Prepare(Handle(), sql);
    sqlite3_stmt* s = p->stmt.get();
    auto columns = std::make_shared<ResultColumns>();
    int count = sqlite3_column_count(s);
    // The row id column is kept out of names, but its position is remembered. With the row id at 0
    // and two columns after it, names has 2 entries and statementIndexes is {1, 2}.
    for (int i = 0; i < count; ++i) {
        std::string name = sqlite3_column_name(s, i);
        if (name == kRowIdColumn) {
            columns->rowIdIndex = i;
            continue;
        }
        // decltype is null for expressions, so such columns have no kind.
        const char* decl = sqlite3_column_decltype(s, i);
        columns->folded.push_back(FoldCase(name));
        columns->names.push_back(std::move(name));
        columns->statementIndexes.push_back(i);
        columns->kinds.push_back(decl != nullptr ? KindFromDeclaredType(decl) : std::nullopt);
    }
    p->columns = std::move(columns);
    int params = sqlite3_bind_parameter_count(s);
    // Parameters count from 1. The first character of a name, its prefix, is dropped before
    // folding, so ":Price" becomes "price", and an unnamed "?" gets an empty name.
    for (int i = 1; i <= params; ++i) {
        const char* raw = sqlite3_bind_parameter_name(s, i);
        PreparedStatement::Parameter parameter{i, raw != nullptr ? FoldCase(raw + 1) : "",
                                               std::nullopt};
        // Only a translated statement maps parameters to the columns they stand for; the kind is
        // then looked up among its tables.
        if (translated != nullptr) {
            auto column = translated->parameterColumns.find(parameter.name);
            if (column != translated->parameterColumns.end()) {
                parameter.kind = KindOfColumn(translated->tables, column->second);
            }
        }
        p->parameters.push_back(std::move(parameter));
    }
    return p;
}

PreparedStatement& Connection::PrepareInto(const std::string& key, const std::string& sql,
                                           const TranslatedStatement* translated) {
    // emplace keeps an existing entry and discards the new one, which is why callers look the key
    // up first.
    return *statements_.emplace(key, Describe(sql, translated)).first->second;
}

std::unique_ptr<PreparedStatement> Connection::PrepareOwn(const std::string& text) {
    // The result is not stored in statements_, so the caller owns it and SchemaChanged does not
    // finalize it. Only queries are accepted.
    const TranslatedStatement& t = Translate(text);
    if (t.kind != TranslatedStatement::Kind::Query) {
        throw DatabaseError(ProgramFaultText("不是查询语句", text));
    }
    return Describe(t.sql, &t);
}

PreparedStatement& Connection::Prepared(const std::string& text) {
    auto found = statements_.find(text);
    if (found != statements_.end())
        return *found->second;
    const TranslatedStatement& t = Translate(text);
    // Select into creates a table and copies rows, so it goes through RunSelectInto rather than
    // one prepared statement.
    if (t.kind == TranslatedStatement::Kind::SelectInto) {
        throw DatabaseError(ProgramFaultText("不是单条语句", text));
    }
    return PrepareInto(text, t.sql, &t);
}

PreparedStatement& Connection::PreparedNative(const std::string& sql) {
    std::string key = "\x01" + sql;  // never equal to a station statement text
    auto found = statements_.find(key);
    if (found != statements_.end())
        return *found->second;
    return PrepareInto(key, sql, nullptr);
}

int Connection::RunSelectInto(const TranslatedStatement& t) {
    // The column list is copied rather than referenced, because later calls here may insert into
    // or clear columns_, which would leave a reference dangling.
    const std::vector<ColumnInfo> columns = Columns(t.intoSource);
    if (TableExists(t.intoTarget))
        throw DatabaseError(DatabaseFileTitle(path_) + " 中已有数据表 " + t.intoTarget +
                            "，没有覆盖它。");
    std::string create = "create table " + Quote(t.intoTarget) + " (";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i > 0)
            create += ", ";
        create += Quote(columns[i].name) + " " + columns[i].declaredType;
        // Text columns of the copy compare without regard to case. Declared types are written as
        // they stand, so KindFromDeclaredType gives the copy the same kinds.
        if (columns[i].kind == ColumnKind::Text)
            create += " collate nocase";
    }
    create += ")";
    std::string copy =
        "insert into " + Quote(t.intoTarget) + " select * from " + Quote(t.intoSource);
    // The statement's top N becomes a limit: "select top 10 * into T from S" copies at most 10
    // rows.
    if (t.intoLimit)
        copy += " limit " + std::to_string(*t.intoLimit);
    int copied = 0;
    // The create, copy and indexes commit together. On any failure the rollback removes the
    // half-made table, and the caches are dropped on both paths.
    Begin();
    try {
        ExecuteScript(Handle(), create);
        ExecuteScript(Handle(), copy);
        // The count is read right after the insert, before index creation runs other statements
        // that would change it.
        copied = sqlite3_changes(Handle());
        CreateStationIndexes(*this, t.intoTarget);
        Commit();
    } catch (...) {
        Rollback();
        SchemaChanged();
        throw;
    }
    SchemaChanged();
    return copied;
}

void Connection::SchemaChanged() {
    // Every PreparedStatement reference obtained from Prepared or PreparedNative is destroyed
    // here.
    statements_.clear();
    columns_.clear();
}

void Connection::Begin() {
    // Depth 0 starts an immediate transaction, taking the write lock at once. Deeper levels name a
    // savepoint after the depth before the increment: the second Begin makes pos_1 and the third
    // makes pos_2.
    if (depth_ == 0) {
        ExecuteScript(Handle(), "begin immediate");
    } else {
        ExecuteScript(Handle(), "savepoint pos_" + std::to_string(depth_));
    }
    ++depth_;
}

void Connection::Commit() {
    if (depth_ == 0)
        throw DatabaseError(ProgramFaultText("提交时没有未完成的事务"));
    // At depth 1 the transaction ends. Deeper, this releases pos_(depth-1), the savepoint the
    // matching Begin made.
    if (depth_ == 1) {
        ExecuteScript(Handle(), "commit");
    } else {
        ExecuteScript(Handle(), "release pos_" + std::to_string(depth_ - 1));
    }
    --depth_;
}

void Connection::Rollback() {
    // Returning quietly at depth 0 lets a catch block call Rollback unconditionally.
    if (depth_ == 0)
        return;
    // depth_ drops before the statement runs, so a failed rollback still leaves the count one
    // lower. At an inner level, the savepoint is rolled back to and then released, and the outer
    // transaction stays open.
    --depth_;
    try {
        if (depth_ == 0) {
            ExecuteScript(Handle(), "rollback");
        } else {
            std::string name = "pos_" + std::to_string(depth_);
            ExecuteScript(Handle(), "rollback to " + name + "; release " + name);
        }
    } catch (const DatabaseError&) {
        // The engine may already have rolled back (a full disk, say); nothing is left to undo.
        if (depth_ == 0 && !sqlite3_get_autocommit(Handle()))
            throw;
    }
}

}  // namespace pos::data
