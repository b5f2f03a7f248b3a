#include "data/station_databases.h"

#include "data/database_error.h"
#include "data/database_failure_text.h"
#include "data/schema.h"
#include "data/sqlite_handle.h"
#include "platform/failure_text.h"

namespace pos::data {
namespace {

void RequireTables(Connection& connection, const std::vector<TableDefinition>& tables) {
    for (const auto& table : tables) {
        if (!connection.TableExists(table.name)) {
            const auto& file = connection.FilePath();
            throw DatabaseError(DatabaseFileTitle(file) + " 缺少数据表 " + table.name +
                                "，它已损坏或不是本站点的这个文件。" + RestoreAdvice(file));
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
    CheckSqlite(connection.Handle(), rc, "pragma quick_check");
    if (!problems.empty()) {
        const auto& file = connection.FilePath();
        throw DatabaseError(DatabaseFileTitle(file) + " 已损坏。" + RestoreAdvice(file) +
                            DetailLine(problems));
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
    // Whatever fails, the copy of the shut-down before stays as it was, and
    // the half-written one goes.
    std::filesystem::path partial = destination;
    partial += ".partial";
    auto notSaved = [&](std::string_view reason) {
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        return DatabaseError(MessageWithReason(
            "没有保存销售数据副本 " + destination.string() + "，原有的副本没有改变。", reason));
    };
    std::error_code ec;
    std::filesystem::remove(partial, ec);
    try {
        sqlite3* raw = nullptr;
        int rc = sqlite3_open_v2(partial.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                 nullptr);
        SqliteHandle copy(raw);
        CheckSqlite(raw, rc, "");
        sqlite3_backup* backup = sqlite3_backup_init(raw, "main", database.Handle(), "main");
        if (backup == nullptr)
            CheckSqlite(raw, sqlite3_errcode(raw), "");
        rc = sqlite3_backup_step(backup, -1);
        int finish = sqlite3_backup_finish(backup);
        if (rc != SQLITE_DONE)
            CheckSqlite(raw, rc == SQLITE_OK ? finish : rc, "");
        CheckSqlite(raw, finish, "");
        // In the mode the station keeps its file in: a copy put back needs no
        // switch of mode, which fails at once while pos-sync has the file open
        // too. Closed, it is still one file, which is what an administrator moves back.
        ExecuteScript(raw, "pragma journal_mode=wal");
    } catch (const DatabaseError& e) {
        throw notSaved(e.what());
    }
    std::filesystem::rename(partial, destination, ec);
    if (ec) {
        throw notSaved("无法把 " + partial.string() + " 改名为 " + destination.filename().string() +
                       "。" + FileFailureReason(ec.value()) + DetailLine(ec.message()));
    }
}

}  // namespace pos::data
