#include "store/till_store_tables.h"

#include <functional>
#include <string>
#include <vector>

#include "data/connection.h"
#include "data/schema.h"
#include "data/transaction.h"
#include "store/till_rows.h"

namespace pos::store {
namespace {

// Entry numbers never come again, or the store would take a new entry for
// one it has (the server knows entries by number and digest). They go on
// from the highest in the outbox or, when it has been emptied or numbering
// was set forward, from the floor kept in store_sales_state: written only
// then, so a settlement does not write a counter page of its own, as an
// autoincrement key would.
std::string OutboxTable(const char* name) {
    return std::string("create table if not exists ") + name + R"sql( (
    id integer primary key,
    tbl text not null,
    op text not null,
    row text not null,
    at real not null,
    lines text
);
)sql";
}

constexpr const char* kSalesStateTables = R"sql(
create table if not exists store_sales_state (name text primary key, value);
create table if not exists store_settled (
    ticket text primary key,
    at real not null
) without rowid;
)sql";

// The highest entry number handed out or set aside.
constexpr const char* kLastEntry =
    "(select max(coalesce((select max(id) from store_outbox), 0), coalesce((select value from "
    "store_sales_state where name = 'entry_floor'), 0)))";

// An outbox made with an autoincrement key: its rows into one without, its
// counter as the floor.
constexpr const char* kOutboxWithCounter =
    "select 1 from sqlite_master where type = 'table' and name = 'store_outbox' and "
    "lower(sql) like '%autoincrement%'";
constexpr const char* kOutboxWithoutCounter = R"sql(
insert into store_sales_state (name, value)
    select 'entry_floor', seq from sqlite_sequence where name = 'store_outbox'
    on conflict (name) do update set value = max(coalesce(value, 0), excluded.value);
insert into store_outbox_next select id, tbl, op, row, at, lines from store_outbox;
drop table store_outbox;
alter table store_outbox_next rename to store_outbox;
delete from sqlite_sequence where name = 'store_outbox';
)sql";

void DropOutboxCounter(data::Connection& sales) {
    {
        TillStatement probe(sales.Handle(), kOutboxWithCounter);
        if (!probe.Step())
            return;
    }
    data::Transaction transaction(sales);
    TillStatement again(sales.Handle(), kOutboxWithCounter);
    if (!again.Step())
        return;  // another process did it first
    again.Reset();
    data::ExecuteScript(sales.Handle(), OutboxTable("store_outbox_next") + kOutboxWithoutCounter);
    transaction.Commit();
}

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

// The row `which` of a sales table as JSON: json_object('col', which.col, ...)
// when keyed, else json_array(which.col, ...) in column order.
std::string RowAsJson(const std::string& table, const char* which, bool keyed) {
    std::string json = keyed ? "json_object(" : "json_array(";
    for (const auto& definition : data::SalesTables()) {
        if (definition.name != table)
            continue;
        for (std::size_t i = 0; i < definition.columns.size(); ++i) {
            const std::string& name = definition.columns[i].name;
            if (i > 0)
                json += ", ";
            if (keyed)
                json += "'" + name + "', ";
            json += std::string(which) + "." + name;
        }
    }
    return json + ")";
}

// Settled tickets waiting in store_settled become outbox entries, head and
// lines as they are stored, numbered in the order they were settled; those
// whose ticket is gone (deleted where nothing recorded it) are let go.
// `ticket`: an expression naming the one ticket; empty for every one.
std::string SettledToOutbox(const std::string& ticket) {
    const std::string only = ticket.empty() ? "" : " where s.ticket = " + ticket;
    return std::string("insert into store_outbox (id, tbl, op, row, at, lines) select ") +
           kLastEntry +
           " + row_number() over (order by s.at, s.ticket), "
           "'ticket', 'insert', " +
           RowAsJson("maintick", "h", false) + ", s.at, (select json_group_array(" +
           RowAsJson("tick", "l", false) +
           ") from (select * from tick where 发票编号 = s.ticket order by rowid) as l) "
           "from store_settled as s join maintick as h on h.发票编号 = s.ticket" +
           only + " order by s.at, s.ticket; delete from store_settled" +
           (ticket.empty() ? "" : " where ticket = " + ticket) + "; ";
}

// Before a ticket's rows change or go, its settlement becomes an entry, as
// it was settled: the change's own entries come after it.
std::string SettledBeforeChange(const std::string& table, const std::string& event) {
    return "create temp trigger if not exists store_" + table + "_settled_" + event + " before " +
           event + " on main." + table + " begin " + SettledToOutbox("old.发票编号") + "end;";
}

// A temporary trigger after `event` on `table`: the statement `entry` makes
// for the old row (deleted or changed), then for the new one (inserted or changed).
std::string TempTrigger(
    const std::string& table, const std::string& event,
    const std::function<std::string(const char* which, const char* op)>& entry) {
    std::string body;
    if (event == "delete" || event == "update")
        body += entry("old", "delete");
    if (event == "insert" || event == "update")
        body += entry("new", "insert");
    return "create temp trigger if not exists store_" + table + "_" + event + " after " + event +
           " on main." + table + " begin " + body + "end;";
}

std::string SalesTrigger(const std::string& table, const std::string& event) {
    return TempTrigger(table, event, [&](const char* which, const char* op) {
        return std::string("insert into store_outbox (id, tbl, op, row, at) values (") +
               kLastEntry + " + 1, '" + table + "', '" + op + "', " +
               RowAsJson(table, which, true) + ", " + kNow + "); ";
    });
}

std::string GoodsTrigger(const std::string& table, const std::string& event) {
    return TempTrigger(table, event, [](const char* which, const char*) {
        return std::string("insert into store_goods_outbox (goods_key) values (coalesce(lower(") +
               which + ".GoodsID), '')); ";
    });
}

const std::vector<std::string> kEvents = {"insert", "update", "delete"};

// Whether this connection records for a store: its triggers are temporary.
constexpr const char* kRecordingProbe =
    "select 1 from temp.sqlite_master where type = 'trigger' and name = 'store_maintick_delete'";

}  // namespace

void CreateTillStoreTables(data::Connection& goods, data::Connection& sales) {
    data::ExecuteScript(sales.Handle(), OutboxTable("store_outbox") + kSalesStateTables);
    DropOutboxCounter(sales);
    // The tickets numbered after this went to the store: should it lose
    // them (a server restored from an older backup), these are sent again,
    // and never the ones sold before the till joined.
    if (sales.TableExists("Ticknum")) {
        data::ExecuteScript(sales.Handle(),
                            "insert or ignore into store_sales_state (name, value) select "
                            "'recording_from', coalesce((select 发票号数 from Ticknum order by "
                            "rowid limit 1), 0)");
    }
    data::ExecuteScript(goods.Handle(), kGoodsTables);
}

void RecordGoodsChangesForStore(data::Connection& goods) {
    data::ExecuteScript(goods.Handle(), kGoodsTables);
    for (const char* table : {"Goods", "GoodsIDList"}) {
        if (!goods.TableExists(table))
            continue;
        for (const auto& event : kEvents)
            data::ExecuteScript(goods.Handle(), GoodsTrigger(table, event));
    }
}

void RecordChangesForStore(data::Connection& goods, data::Connection& sales) {
    CreateTillStoreTables(goods, sales);
    // Settlements write one entry of their own (RecordSettledTicket): a
    // trigger a row would cost the till's busiest moment six entries.
    for (const char* table : {"maintick", "tick"}) {
        for (const auto& event : kEvents) {
            if (event == "insert")
                continue;
            data::ExecuteScript(sales.Handle(), SettledBeforeChange(table, event));
            data::ExecuteScript(sales.Handle(), SalesTrigger(table, event));
        }
    }
    RecordGoodsChangesForStore(goods);
}

void RecordSettledTicket(data::Connection& sales, const std::string& ticket) {
    data::PreparedStatement& probe = sales.PreparedNative(kRecordingProbe);
    sqlite3_reset(probe.stmt.get());
    const int found = sqlite3_step(probe.stmt.get());
    sqlite3_reset(probe.stmt.get());
    data::CheckSqlite(sales.Handle(), found, kRecordingProbe);
    if (found != SQLITE_ROW)
        return;
    // Only the ticket's number, in a small table of its own: the entry with
    // head and lines is made later, off the till's busiest moment (by the
    // sync, or before the ticket first changes), from the rows as stored.
    // A number settled again was deleted first, which took it out.
    static const std::string insert =
        std::string("insert or ignore into store_settled (ticket, at) values (?1, ") + kNow + ")";
    data::PreparedStatement& record = sales.PreparedNative(insert);
    sqlite3_reset(record.stmt.get());
    sqlite3_bind_text(record.stmt.get(), 1, ticket.data(), static_cast<int>(ticket.size()),
                      SQLITE_TRANSIENT);
    const int rc = sqlite3_step(record.stmt.get());
    sqlite3_reset(record.stmt.get());
    data::CheckSqlite(sales.Handle(), rc, insert);
}

void NoteTicketToSendAgain(data::Connection& sales, const std::string& ticket) {
    TillStatement(
        sales.Handle(),
        std::string("insert or ignore into store_settled (ticket, at) values (?1, ") + kNow + ")",
        {ticket})
        .Run();
}

void MakeSettledEntries(data::Connection& sales) {
    {
        TillStatement any(sales.Handle(), "select 1 from store_settled limit 1");
        if (!any.Step())
            return;
    }
    data::Transaction transaction(sales);
    data::ExecuteScript(sales.Handle(), SettledToOutbox(""));
    transaction.Commit();
}

std::string ReadTillState(data::Connection& goods, const std::string& name) {
    TillStatement read(goods.Handle(), "select value from store_state where name = ?1", {name});
    return read.Step() ? read.Text(0) : std::string();
}

long long ReadTillStateNumber(data::Connection& goods, const std::string& name) {
    TillStatement read(goods.Handle(), "select value from store_state where name = ?1", {name});
    return read.Step() ? read.Integer(0) : 0;
}

namespace {
void Upsert(data::Connection& goods, const std::string& name, const TillValue& value,
            const char* update) {
    TillStatement(goods.Handle(),
                  std::string("insert into store_state (name, value) values (?1, ?2) "
                              "on conflict (name) do update set value = ") +
                      update,
                  {name, value})
        .Run();
}
}  // namespace

void WriteTillState(data::Connection& goods, const std::string& name, const std::string& value) {
    Upsert(goods, name, value, "excluded.value");
}

void WriteTillState(data::Connection& goods, const std::string& name, long long value) {
    Upsert(goods, name, value, "excluded.value");
}

void RaiseTillState(data::Connection& goods, const std::string& name, long long value) {
    Upsert(goods, name, value, "max(coalesce(value, 0), excluded.value)");
}

void SetConfirmedEntry(data::Connection& sales, long long entry) {
    TillStatement(sales.Handle(),
                  "insert into store_sales_state (name, value) values ('confirmed', ?1) "
                  "on conflict (name) do update set value = excluded.value",
                  {entry})
        .Run();
}

void NoteConfirmedEntry(data::Connection& sales, long long entry) {
    data::ExecuteScript(sales.Handle(),
                        "insert into store_sales_state (name, value) values ('confirmed', " +
                            std::to_string(entry) +
                            ") on conflict (name) do update set value = "
                            "max(coalesce(value, 0), excluded.value)");
}

void RaiseOutboxFloor(data::Connection& sales, long long entry) {
    TillStatement(sales.Handle(),
                  "insert into store_sales_state (name, value) values ('entry_floor', ?1) "
                  "on conflict (name) do update set value = max(coalesce(value, 0), "
                  "excluded.value)",
                  {entry})
        .Run();
}

long long LastOutboxEntry(data::Connection& sales) {
    TillStatement read(sales.Handle(), std::string("select ") + kLastEntry);
    read.Step();
    return read.Integer(0);
}

void StopRecordingSales(data::Connection& sales) {
    // What waits to be sent is taken as it is now, before the purge.
    MakeSettledEntries(sales);
    for (const char* table : {"maintick", "tick"}) {
        for (const auto& event : kEvents)
            data::ExecuteScript(sales.Handle(), "drop trigger if exists temp.store_" +
                                                    std::string(table) + "_" + event);
    }
}

}  // namespace pos::store
