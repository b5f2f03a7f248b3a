#include "data/station_databases.h"

#include "data/database_error.h"
#include "data/schema.h"
#include "data/sqlite_handle.h"

namespace pos::data {
namespace {

void RequireTables(Connection& connection, const std::vector<TableDefinition>& tables) {
    for (const auto& table : tables) {
        if (!connection.TableExists(table.name)) {
            throw DatabaseError(connection.FilePath().string() + ": 缺少数据表 " + table.name);
        }
    }
}

// A damaged file must be noticed before the till writes into it.
void RequireHealthy(Connection& connection) {
    StatementHandle check = Prepare(connection.Handle(), "pragma quick_check");
    std::string problems;
    int rc;
    while ((rc = sqlite3_step(check.get())) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
        std::string line = text != nullptr ? text : "";
        if (line != "ok")
            problems += (problems.empty() ? "" : "; ") + line;
    }
    CheckSqlite(connection.Handle(), rc, connection.FilePath().string());
    if (!problems.empty()) {
        throw DatabaseError(connection.FilePath().string() + ": 数据库文件已损坏: " + problems);
    }
}

}  // namespace

void OpenStationDatabases(StationDatabases& databases, const std::filesystem::path& workDir) {
    try {
        // Check both files before touching either, so a failure changes nothing.
        databases.sales.Open(kSalesConnectionString, workDir);
        databases.goods.Open(kGoodsConnectionString, workDir);
        RequireTables(databases.sales, SalesTables());
        RequireTables(databases.goods, GoodsTables());
        RequireHealthy(databases.sales);
        RequireHealthy(databases.goods);
        databases.sales.Configure();
        databases.goods.Configure();
    } catch (...) {
        databases.goods.Close();
        databases.sales.Close();
        throw;
    }
}

void BackUpDatabase(Connection& database, const std::filesystem::path& destination) {
    std::filesystem::path partial = destination;
    partial += ".partial";
    std::error_code ec;
    std::filesystem::remove(partial, ec);
    {
        sqlite3* raw = nullptr;
        int rc = sqlite3_open_v2(partial.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                 nullptr);
        SqliteHandle copy(raw);
        CheckSqlite(raw, rc, partial.string());
        sqlite3_backup* backup = sqlite3_backup_init(raw, "main", database.Handle(), "main");
        if (backup == nullptr)
            CheckSqlite(raw, sqlite3_errcode(raw), partial.string());
        rc = sqlite3_backup_step(backup, -1);
        int finish = sqlite3_backup_finish(backup);
        if (rc != SQLITE_DONE)
            CheckSqlite(raw, rc == SQLITE_OK ? finish : rc, partial.string());
        CheckSqlite(raw, finish, partial.string());
        // The copy keeps a rollback journal: one file is what an administrator moves back.
        ExecuteScript(raw, "pragma journal_mode=delete");
    }
    std::filesystem::rename(partial, destination, ec);
    if (ec)
        throw DatabaseError(destination.string() + ": " + ec.message());
}

}  // namespace pos::data
