#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "data/column_kind.h"

namespace pos::data {

class Connection;

// The connection strings the station passes; only "Data Source" is used here.
inline constexpr const char* kGoodsConnectionString =
    "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=J3001997.mdb;Persist Security Info=False;"
    "Jet OLEDB:Database Password=kpt2719";
inline constexpr const char* kSalesConnectionString =
    "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=LXdata.mdb;Persist Security Info=False;"
    "Jet OLEDB:Database Password=lx4825137";

struct ColumnDefinition {
    std::string name;
    ColumnKind kind;
};

struct TableDefinition {
    std::string name;
    std::vector<ColumnDefinition> columns;
};

struct IndexDefinition {
    std::string name;
    std::string table;
    std::string column;
    bool unique;
};

const std::vector<TableDefinition>& GoodsTables();
const std::vector<TableDefinition>& SalesTables();
const std::vector<IndexDefinition>& StationIndexes();

// Creates the station's indexes that belong to the named table (any case), if missing.
void CreateStationIndexes(Connection& connection, const std::string& table);

// The rows a new installation needs.
struct NewSalesDatabase {
    std::string ticketPrefix;
    std::string cashierPassword;        // as typed; stored scrambled
    std::string administratorPassword;  // as typed; stored scrambled
};

// Create new database files with every table and index. Refuse (throw
// DatabaseError) when the file exists already; nothing is overwritten.
void CreateGoodsDatabase(const std::filesystem::path& file);
void CreateSalesDatabase(const std::filesystem::path& file, const NewSalesDatabase& rows);

}  // namespace pos::data
