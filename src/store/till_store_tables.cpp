#include "store/till_store_tables.h"

#include <string>
#include <vector>

#include "data/connection.h"
#include "data/schema.h"
#include "data/transaction.h"

namespace pos::store {
namespace {

constexpr const char* kSalesTables = R"sql(
create table if not exists store_outbox (
    id integer primary key autoincrement,
    tbl text not null,
    op text not null,
    row text not null,
    at real not null
);
)sql";

constexpr const char* kGoodsTables = R"sql(
create table if not exists store_goods_outbox (
    id integer primary key autoincrement,
    goods_key text not null
);
create index if not exists store_goods_outbox_key on store_goods_outbox (goods_key);
create table if not exists store_state (name text primary key, value);
)sql";

// Seconds since 1970, to the millisecond: when the entry was made, for the lag.
constexpr const char* kNow = "(julianday('now') - 2440587.5) * 86400.0";

// json_object('col', new.col, ...) over the columns of a table definition.
std::string RowAsJson(const std::string& table, const char* which) {
    for (const auto& definition : data::SalesTables()) {
        if (definition.name != table)
            continue;
        std::string json = "json_object(";
        for (std::size_t i = 0; i < definition.columns.size(); ++i) {
            const std::string& name = definition.columns[i].name;
            json += (i ? ", '" : "'") + name + "', " + which + "." + name;
        }
        return json + ")";
    }
    return "json_object()";
}

std::string SalesTrigger(const std::string& table, const std::string& event) {
    std::string body;
    auto entry = [&](const char* op, const char* which) {
        body += "insert into store_outbox (tbl, op, row, at) values ('" + table + "', '" + op +
                "', " + RowAsJson(table, which) + ", " + kNow + "); ";
    };
    if (event == "delete" || event == "update")
        entry("delete", "old");
    if (event == "insert" || event == "update")
        entry("insert", "new");
    return "create temp trigger if not exists store_" + table + "_" + event + " after " + event +
           " on main." + table + " begin " + body + "end;";
}

std::string GoodsTrigger(const std::string& table, const std::string& event) {
    std::string body;
    auto entry = [&](const char* which) {
        body += std::string("insert into store_goods_outbox (goods_key) values (coalesce(lower(") +
                which + ".GoodsID), '')); ";
    };
    if (event == "delete" || event == "update")
        entry("old");
    if (event == "insert" || event == "update")
        entry("new");
    return "create temp trigger if not exists store_" + table + "_" + event + " after " + event +
           " on main." + table + " begin " + body + "end;";
}

const std::vector<std::string> kEvents = {"insert", "update", "delete"};

}  // namespace

void CreateTillStoreTables(data::Connection& goods, data::Connection& sales) {
    data::ExecuteScript(sales.Handle(), kSalesTables);
    data::ExecuteScript(goods.Handle(), kGoodsTables);
}

void RecordGoodsChangesForStore(data::Connection& goods) {
    for (const char* table : {"Goods", "GoodsIDList"}) {
        if (!goods.TableExists(table))
            continue;
        for (const auto& event : kEvents)
            data::ExecuteScript(goods.Handle(), GoodsTrigger(table, event));
    }
}

void RecordChangesForStore(data::Connection& goods, data::Connection& sales) {
    CreateTillStoreTables(goods, sales);
    for (const char* table : {"maintick", "tick"}) {
        for (const auto& event : kEvents)
            data::ExecuteScript(sales.Handle(), SalesTrigger(table, event));
    }
    RecordGoodsChangesForStore(goods);
}

void StopRecordingSales(data::Connection& sales) {
    for (const char* table : {"maintick", "tick"}) {
        for (const auto& event : kEvents)
            data::ExecuteScript(sales.Handle(), "drop trigger if exists temp.store_" +
                                                    std::string(table) + "_" + event);
    }
}

}  // namespace pos::store
