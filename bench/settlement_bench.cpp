// Settling a 20-line ticket (receipt to a plain file, the ticket stored in one
// transaction), next to one bare sqlite3 transaction inserting the same 21 rows.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "checkout/settlement.h"
#include "data/query.h"
#include "data/station_databases.h"
#include "platform/customer_display.h"
#include "sale/sale_desk.h"
#include "station_folder.h"

namespace {

namespace fs = std::filesystem;

struct NoWindows : pos::SaleDeskWindows {
    std::optional<std::string> ChooseGoods() override { return std::nullopt; }
    void CloseStation() override {}
};

// Each benchmark builds its own till rather than sharing one. Twenty goods, B1 to B20, are
// appended at cost 1.00 and price 1.50.
struct Till {
    fs::path dir;
    pos::data::StationDatabases databases;

    Till() {
        std::string pattern = (fs::temp_directory_path() / "pos-settle-XXXXXX").string();
        dir = mkdtemp(pattern.data());
        pos::tools::CreateStationFolder(dir, {});
        pos::data::OpenStationDatabases(databases, dir);
        // The query is opened only so that rows can be appended and posted through it.
        pos::data::Query q(databases.goods);
        q.SetSql("select top 1 * from Goods");
        q.Open();
        for (int i = 1; i <= 20; ++i) {
            q.Append();
            q.SetField("GoodsID", "B" + std::to_string(i));
            q.SetField("GdsName", "商品" + std::to_string(i));
            q.SetField("Unit", "个");
            q.SetField("Price", "1.00");
            q.SetField("Price1", "1.50");
            q.Post();
        }
    }
    ~Till() {
        databases.goods.Close();
        databases.sales.Close();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// The same ticket number, loaded once from the sales file, is used for the whole run. Each
// iteration scans the twenty goods while timing is paused, then times only the settlement.
void SettleTwentyLines(benchmark::State& state) {
    Till till;
    pos::StationSettings settings;
    settings.PrintMode = "结算打印";
    pos::CustomerDisplay display;
    pos::ReceiptPrinter printer(settings, till.dir);
    pos::SaleDesk desk(till.databases.goods, settings, printer, display);
    NoWindows windows;
    pos::TicketNumber number = *pos::LoadNextTicketNumber(till.databases.sales);
    desk.Screen().ticketNumber = number.Text();
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 1; i <= 20; ++i) {
            desk.Screen().codeField = "B" + std::to_string(i);
            desk.ResolveGoodsCode(windows);
        }
        // Twenty lines at 1.50 make a total of 30.00; 100 paid leaves the 70.00 of change.
        pos::PaymentTexts texts{desk.Ticket().TicketTotal.Format00(), "100", "70.00"};
        state.ResumeTiming();
        auto result = pos::SettleTicket(till.databases.sales, settings, printer, desk, number,
                                        texts, pos::DateTime::Now());
        if (result != pos::SettlementResult::Settled)
            state.SkipWithError("not settled");
    }
}
BENCHMARK(SettleTwentyLines)->Repetitions(5)->ReportAggregatesOnly(true);

// The storing step alone: the same 21 rows plus the counter, one transaction.
void StoreTwentyLines(benchmark::State& state) {
    Till till;
    pos::StationSettings settings;
    pos::CustomerDisplay display;
    pos::ReceiptPrinter printer(settings, till.dir);
    pos::SaleDesk desk(till.databases.goods, settings, printer, display);
    NoWindows windows;
    for (int i = 1; i <= 20; ++i) {
        desk.Screen().codeField = "B" + std::to_string(i);
        desk.ResolveGoodsCode(windows);
    }
    pos::PaymentTexts texts{desk.Ticket().TicketTotal.Format00(), "100", "70.00"};
    pos::TicketNumber number{"", 0};
    for (auto _ : state) {
        ++number.counter;
        pos::StoreSettledTicket(till.databases.sales, desk.Ticket(), texts, number, number.Text(),
                                pos::DateTime::Now());
    }
}
BENCHMARK(StoreTwentyLines)->Repetitions(5)->ReportAggregatesOnly(true);

// The same header and twenty lines written with two prepared statements. Each iteration uses a new
// "X" number, so the header inserts never repeat a ticket number.
void BareTwentyOneRows(benchmark::State& state) {
    Till till;
    sqlite3* db = till.databases.sales.Handle();
    sqlite3_stmt* raw = nullptr;
    sqlite3_prepare_v2(
        db,
        "insert into maintick (发票编号,应收,实收,找零,日期,发票标识,条形码,发票代码) "
        "values (?1,?2,?3,?4,?5,'','','')",
        -1, &raw, nullptr);
    pos::data::StatementHandle header(raw);
    sqlite3_prepare_v2(db,
                       "insert into tick (发票编号,序号,商品编码,品名,单位,单价,数量,金额,利润) "
                       "values (?1,?2,?3,?4,?5,?6,?7,?8,?9)",
                       -1, &raw, nullptr);
    pos::data::StatementHandle line(raw);
    long n = 0;
    for (auto _ : state) {
        std::string number = "X" + std::to_string(++n);
        // "begin immediate" takes the write lock when the transaction begins, rather than at the
        // first insert.
        sqlite3_exec(db, "begin immediate", nullptr, nullptr, nullptr);
        sqlite3_bind_text(header.get(), 1, number.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(header.get(), 2, 300000);
        sqlite3_bind_int64(header.get(), 3, 1000000);
        sqlite3_bind_int64(header.get(), 4, 700000);
        sqlite3_bind_text(header.get(), 5, "2026-04-01 09:30:15", -1, SQLITE_STATIC);
        sqlite3_step(header.get());
        sqlite3_reset(header.get());
        // All nine parameters are bound for each line; only the sequence number changes between
        // lines.
        for (int i = 1; i <= 20; ++i) {
            std::string seq = std::to_string(i);
            sqlite3_bind_text(line.get(), 1, number.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(line.get(), 2, seq.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(line.get(), 3, "B1", -1, SQLITE_STATIC);
            sqlite3_bind_text(line.get(), 4, "商品1", -1, SQLITE_STATIC);
            sqlite3_bind_text(line.get(), 5, "个", -1, SQLITE_STATIC);
            sqlite3_bind_int64(line.get(), 6, 15000);
            sqlite3_bind_double(line.get(), 7, 1.0);
            sqlite3_bind_int64(line.get(), 8, 15000);
            sqlite3_bind_int64(line.get(), 9, 5000);
            sqlite3_step(line.get());
            sqlite3_reset(line.get());
        }
        // One commit per ticket, so each iteration pays for exactly one transaction.
        sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    }
}
BENCHMARK(BareTwentyOneRows)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
