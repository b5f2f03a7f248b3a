#include "data/station_databases.h"

#include "data/database_error.h"
#include "data/schema.h"

namespace pos::data {
namespace {

void RequireTables(Connection& connection, const std::vector<TableDefinition>& tables) {
    for (const auto& table : tables) {
        if (!connection.TableExists(table.name)) {
            throw DatabaseError(connection.FilePath().string() + ": 缺少数据表 " + table.name);
        }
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
        databases.sales.Configure();
        databases.goods.Configure();
    } catch (...) {
        databases.goods.Close();
        databases.sales.Close();
        throw;
    }
}

}  // namespace pos::data
