/*
 * Describes the station's two database layouts as lists of tables and indexes, and builds new
 * database files from them. SQLite first creates each new file and switches it to WAL journaling.
 * The file is then reopened as a Connection, and every table, its matching indexes and any
 * starting rows are written in one transaction. CreateStationIndexes can also be used on its own
 * to add a table's indexes to an existing file.
 */
#include "data/schema.h"

#include <functional>

#include "data/connection.h"
#include "data/database_error.h"
#include "data/password_scramble.h"
#include "data/query.h"
#include "data/transaction.h"

namespace pos::data {
namespace {

using K = ColumnKind;

// The settled and held ticket tables share these column lists, so each pair keeps the same layout.
std::vector<ColumnDefinition> TicketHeaderColumns() {
    return {{"发票编号", K::Text}, {"应收", K::Currency}, {"实收", K::Currency},
            {"找零", K::Currency}, {"日期", K::DateTime}, {"发票标识", K::Text},
            {"条形码", K::Text},   {"发票代码", K::Text}};
}

std::vector<ColumnDefinition> TicketLineColumns() {
    return {{"发票编号", K::Text}, {"序号", K::Text},     {"商品编码", K::Text},
            {"品名", K::Text},     {"单位", K::Text},     {"单价", K::Currency},
            {"数量", K::Float},    {"金额", K::Currency}, {"利润", K::Currency}};
}

// Text columns get nocase collation, so comparisons and indexes on them ignore ASCII letter case.
// Example: login, with two Text columns, gives "create table login (UserName T collate nocase, PW
// T collate nocase)", where T is what DeclaredTypeOf returns for Text.
std::string CreateTableSql(const TableDefinition& table) {
    std::string sql = "create table " + table.name + " (";
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        const auto& c = table.columns[i];
        if (i > 0)
            sql += ", ";
        sql += c.name + " " + std::string(DeclaredTypeOf(c.kind));
        if (c.kind == K::Text)
            sql += " collate nocase";
    }
    return sql + ")";
}

void CreateDatabase(const std::filesystem::path& file, const std::vector<TableDefinition>& tables,
                    const std::function<void(Connection&)>& fillRows) {
    std::error_code ec;
    // Checking the link itself means a dangling symlink also counts as an existing file.
    if (std::filesystem::exists(std::filesystem::symlink_status(file, ec))) {
        throw DatabaseError(file.string() + " 已存在, 不会覆盖");
    }
    {
        sqlite3* raw = nullptr;
        // EXCLUSIVE-style creation: fail rather than open a file that appeared meanwhile.
        int rc = sqlite3_open_v2(file.c_str(), &raw,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXRESCODE,
                                 nullptr);
        SqliteHandle db(raw);
        CheckSqlite(raw, rc, file.string());
        // WAL mode is stored in the file itself, so later connections find it already set.
        ExecuteScript(raw, "pragma journal_mode=wal");
    }
    Connection connection;
    // Connection takes a connection string and a folder, as the station passes them, so only the
    // file name goes into the Data Source part.
    connection.Open("Data Source=" + file.filename().string(), file.parent_path());
    connection.Configure();
    // Nothing is committed before the last line, so tables, indexes and rows are written together.
    Transaction transaction(connection);
    for (const auto& table : tables) {
        ExecuteScript(connection.Handle(), CreateTableSql(table));
        CreateStationIndexes(connection, table.name);
    }
    if (fillRows)
        fillRows(connection);
    transaction.Commit();
}

}  // namespace

const std::vector<TableDefinition>& GoodsTables() {
    // Built once on the first call and kept for the life of the program, so callers can hold
    // references to it.
    static const std::vector<TableDefinition> tables = {
        {"Goods",
         {{"GoodsID", K::Text},
          {"Code", K::Text},
          {"GdsName", K::Text},
          {"Unit", K::Text},
          {"Price", K::Currency},
          {"Price1", K::Currency}}},
        {"GoodsIDList",
         {{"GoodsBarID", K::Text},
          {"GoodsID", K::Text},
          {"Type", K::Integer},
          {"Optime", K::DateTime}}},
    };
    return tables;
}

const std::vector<TableDefinition>& SalesTables() {
    static const std::vector<TableDefinition> tables = {
        {"maintick", TicketHeaderColumns()},
        {"tick", TicketLineColumns()},
        {"tempMtick", TicketHeaderColumns()},
        {"temptick", TicketLineColumns()},
        {"Ticknum", {{"发票号", K::Text}, {"发票号数", K::Integer}}},
        {"login", {{"UserName", K::Text}, {"PW", K::Text}}},
        {"UTemp", {{"UseTemp", K::Boolean}}},
    };
    return tables;
}

const std::vector<IndexDefinition>& StationIndexes() {
    // A ticket number names one settled and at most one held ticket; goods keys
    // are checked by the back office, and an imported goods file may not be clean.
    static const std::vector<IndexDefinition> indexes = {
        {"ix_goods_goodsid", "Goods", "GoodsID", false},
        {"ix_goods_code", "Goods", "Code", false},
        {"ix_goodsidlist_goodsbarid", "GoodsIDList", "GoodsBarID", false},
        {"ix_goodsidlist_goodsid", "GoodsIDList", "GoodsID", false},
        {"ix_tempgoods_goodsid", "TempGoods", "GoodsID", false},
        {"ix_tempgoodslist_goodsbarid", "TempGoodsList", "GoodsBarID", false},
        {"ix_maintick_number", "maintick", "发票编号", true},
        {"ix_maintick_date", "maintick", "日期", false},
        {"ix_tick_number", "tick", "发票编号", false},
        {"ix_tempmtick_number", "tempMtick", "发票编号", true},
        {"ix_temptick_number", "temptick", "发票编号", false},
    };
    return indexes;
}

// Entries are matched by folded table name, and each index is built on the table name as it was
// given. Because of "if not exists", repeated calls do no harm. Example: "MAINTICK" matches both
// maintick entries and runs "create unique index if not exists ix_maintick_number on
// MAINTICK(发票编号)". Entries for TempGoods and TempGoodsList are built only when those names are
// passed.
void CreateStationIndexes(Connection& connection, const std::string& table) {
    std::string wanted = FoldCase(table);
    for (const auto& index : StationIndexes()) {
        if (FoldCase(index.table) != wanted)
            continue;
        ExecuteScript(connection.Handle(), std::string("create ") +
                                               (index.unique ? "unique " : "") +
                                               "index if not exists " + index.name + " on " +
                                               table + "(" + index.column + ")");
    }
}

void CreateGoodsDatabase(const std::filesystem::path& file) {
    CreateDatabase(file, GoodsTables(), nullptr);
}

void CreateSalesDatabase(const std::filesystem::path& file, const NewSalesDatabase& rows) {
    // One Query is reused here. Each SetSql closes the previous result, and each Open of a plain
    // "select * from T" gives an editable result that rows can be appended to.
    CreateDatabase(file, SalesTables(), [&rows](Connection& c) {
        Query q(c);
        q.SetSql("select * from Ticknum");
        q.Open();
        q.Append();
        q.SetField("发票号", rows.ticketPrefix);
        q.SetField("发票号数", 0);
        q.Post();
        q.SetSql("select * from login");
        q.Open();
        q.Append();
        q.SetField("UserName", "收银员");
        // Passwords are stored only in the scrambled form that PasswordScramble returns.
        q.SetField("PW", PasswordScramble(rows.cashierPassword));
        q.Post();
        q.Append();
        q.SetField("UserName", "系统管理员");
        q.SetField("PW", PasswordScramble(rows.administratorPassword));
        q.Post();
        q.SetSql("select * from UTemp");
        q.Open();
        q.Append();
        q.SetField("UseTemp", true);
        q.Post();
    });
}

}  // namespace pos::data
