#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/column_kind.h"
#include "data/jet_dialect.h"
#include "data/sqlite_handle.h"

namespace pos::data {

struct ColumnInfo {
    std::string name;
    std::string declaredType;
    std::optional<ColumnKind> kind;
};

// The columns of a result, shared by every query that opens the statement.
struct ResultColumns {
    std::vector<std::string> names;     // without the row id column
    std::vector<std::string> folded;    // the names in lower case, for lookups
    std::vector<int> statementIndexes;  // where each is in the statement
    std::vector<std::optional<ColumnKind>> kinds;
    int rowIdIndex = -1;
};

// A prepared statement kept for reuse, with what reading and binding need.
struct PreparedStatement {
    StatementHandle stmt;
    std::shared_ptr<const ResultColumns> columns;
    struct Parameter {
        int index;
        std::string name;  // lower case, without the colon
        std::optional<ColumnKind> kind;
    };
    std::vector<Parameter> parameters;
    bool inUse = false;  // by a Statement, which must not overlap another use
};

// One database file. Statements arrive in the station's dialect; their
// translations and prepared forms are cached per text.
class Connection {
public:
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    // "Data Source" of an OLE DB style connection string; the rest is ignored.
    static std::string DataSourceOf(const std::string& connectionString);

    // Opens an existing database file, relative to baseDir. Never creates a
    // file. Throws DatabaseError when the file is missing, not a database, or
    // cannot be written. Leaves the file untouched; Configure() sets it up.
    void Open(const std::string& connectionString, const std::filesystem::path& baseDir);
    // WAL journal, full sync, busy timeout.
    void Configure();
    void Close();
    bool IsOpen() const { return db_ != nullptr; }
    const std::filesystem::path& FilePath() const { return path_; }
    sqlite3* Handle() const;

    bool TableExists(const std::string& table);
    // Columns of a table in declaration order; throws when it does not exist.
    const std::vector<ColumnInfo>& Columns(const std::string& table);

    const TranslatedStatement& Translate(const std::string& text);
    // The cached prepared statement of a translated query or command.
    PreparedStatement& Prepared(const std::string& text);
    // Prepared statement for SQL the data layer builds itself (no dialect).
    PreparedStatement& PreparedNative(const std::string& sql);
    // A prepared query of its own, for a result read a little at a time: a
    // cached statement could be reset by another query in between.
    std::unique_ptr<PreparedStatement> PrepareOwn(const std::string& text);

    // "select [top N] * into T from S": T gets S's columns, no keys, then the
    // rows; the station's indexes of T come back with it.
    // Returns the number of rows copied.
    int RunSelectInto(const TranslatedStatement& statement);
    // Forget cached column lists and statements after tables changed.
    void SchemaChanged();

    // Transactions nest: the outermost is BEGIN IMMEDIATE, inner ones savepoints.
    void Begin();
    void Commit();
    void Rollback();
    int TransactionDepth() const { return depth_; }

private:
    PreparedStatement& PrepareInto(const std::string& key, const std::string& sql,
                                   const TranslatedStatement* translated);
    std::unique_ptr<PreparedStatement> Describe(const std::string& sql,
                                                const TranslatedStatement* translated);
    std::optional<ColumnKind> KindOfColumn(const std::vector<std::string>& tables,
                                           const std::string& column);

    SqliteHandle db_;
    std::filesystem::path path_;
    int depth_ = 0;
    std::unordered_map<std::string, TranslatedStatement> translations_;
    std::unordered_map<std::string, std::unique_ptr<PreparedStatement>> statements_;
    std::unordered_map<std::string, std::vector<ColumnInfo>> columns_;
};

// Lower-case ASCII letters only; names compare this way.
std::string FoldCase(std::string_view name);

}  // namespace pos::data
