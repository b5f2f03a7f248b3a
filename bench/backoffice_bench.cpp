// Back-office figures on a year of sales (500 tickets a day, 1 to 8 lines each)
// and 100,000 goods: each report through the station's statements next to one
// aggregate query over the same rows, and the rebuild of the goods file by the
// end of a goods initialisation.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "backoffice/goods_initialisation.h"
#include "backoffice/goods_maintenance.h"
#include "backoffice/reports.h"
#include "data/sqlite_handle.h"
#include "data/station_databases.h"
#include "demo_data.h"
#include "station_folder.h"

namespace {

namespace fs = std::filesystem;
using pos::DateTime;

// Sizes of the generated year. kGoods is also the range of goods numbers that
// GenerateExtraBarcodes and GenerateSales are given, and the row count that RebuildGoodsFile
// demands of the rebuilt goods file.
constexpr int kGoods = 100000;
constexpr int kExtraBarcodes = 100000;
constexpr int kDays = 365;
constexpr int kTicketsPerDay = 500;
// The first sales day: GenerateSales fills kDays days from here, and the goods report spans from
// it to kYearEnd.
const DateTime kFirstDay = DateTime::FromCivil(2025, 1, 1);

// A temporary station folder filled once with goods, extra barcodes and a year of sales, and
// shared by every benchmark in this file through SharedShop.
struct Shop {
    fs::path dir;
    pos::data::StationDatabases databases;

    Shop() {
        // mkdtemp rewrites the trailing XXXXXX in place, so it needs the writable buffer of a
        // std::string rather than a literal.
        std::string pattern = (fs::temp_directory_path() / "pos-backoffice-XXXXXX").string();
        dir = mkdtemp(pattern.data());
        pos::tools::CreateStationFolder(dir, {});
        pos::data::OpenStationDatabases(databases, dir);
        // Goods are generated first, because the barcodes and sales that follow take kGoods as the
        // range of goods they refer to.
        pos::tools::GenerateGoods(databases.goods, kGoods);
        pos::tools::GenerateExtraBarcodes(databases.goods, kExtraBarcodes, kGoods);
        pos::tools::GenerateSales(databases.sales, kFirstDay, kDays, kTicketsPerDay, kGoods);
    }
    // Both connections are closed before the folder holding their files is removed.
    ~Shop() {
        databases.goods.Close();
        databases.sales.Close();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// A function-local static is built on the first call, which comes before any timed loop, so the
// costly generation is never timed and runs only once per program.
Shop& SharedShop() {
    static Shop shop;
    return shop;
}

// One aggregate statement: amounts due of the tickets of the span, quantities
// and profits of their lines.
constexpr const char* kTicketTotals =
    "select (select sum(应收) from maintick where 日期>=?1 and 日期<=?2),"
    " (select sum(数量) from tick where 发票编号 in"
    "   (select 发票编号 from maintick where 日期>=?1 and 日期<=?2)),"
    " (select sum(利润) from tick where 发票编号 in"
    "   (select 发票编号 from maintick where 日期>=?1 and 日期<=?2))";

// Sums amount, quantity and profit of the lines whose code and name match the like patterns ?3 and
// ?4, over tickets dated from ?1 to ?2.
constexpr const char* kGoodsLineTotals =
    "select sum(b.金额), sum(b.数量), sum(b.利润) from maintick a join tick b"
    " on a.发票编号=b.发票编号"
    " where b.商品编码 like ?3 and b.品名 like ?4 and a.日期>=?1 and a.日期<=?2";

// Sales and profit hold the integer units read from the columns, so they are compared with the
// report's Units(); quantity is a double.
struct Totals {
    std::int64_t sales = 0;
    double quantity = 0;
    std::int64_t profit = 0;
};

// Prepares the statement afresh on every call, so the aggregate benchmarks time preparation as
// well as execution. When no row comes back, the zeros of Totals are returned; a sum over no rows
// is SQL null, which sqlite3_column_int64 and sqlite3_column_double read as 0.
Totals Aggregate(sqlite3* db, const char* sql, const DateTime& from, const DateTime& to,
                 const std::string& code = "", const std::string& name = "") {
    sqlite3_stmt* raw = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    pos::data::StatementHandle stmt(raw);
    const std::string a = from.StorageText();
    const std::string b = to.StorageText();
    sqlite3_bind_text(raw, 1, a.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(raw, 2, b.c_str(), -1, SQLITE_TRANSIENT);
    // sqlite3_bind_parameter_count returns the highest index: 2 for kTicketTotals and 4 for
    // kGoodsLineTotals. Only the goods query gets the two like patterns. With the default empty
    // code or name, a pattern becomes "%%", which matches any non-null text.
    if (sqlite3_bind_parameter_count(raw) > 2) {
        const std::string x = "%" + code + "%";
        const std::string y = "%" + name + "%";
        // x and y die at the end of this block, before the step, so SQLITE_TRANSIENT is needed to
        // make sqlite keep its own copies.
        sqlite3_bind_text(raw, 3, x.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(raw, 4, y.c_str(), -1, SQLITE_TRANSIENT);
    }
    Totals t;
    // An aggregate query yields exactly one row, so a single step is enough.
    if (sqlite3_step(raw) == SQLITE_ROW) {
        t.sales = sqlite3_column_int64(raw, 0);
        t.quantity = sqlite3_column_double(raw, 1);
        t.profit = sqlite3_column_int64(raw, 2);
    }
    return t;
}

// The report must agree with the aggregate, or the timing means nothing.
void Check(benchmark::State& state, const pos::SalesFigures& f, const Totals& t) {
    // Money is compared exactly in units. Quantity is allowed 1e-6 of difference, since the report
    // and the query may add the doubles in a different order.
    if (f.sales.Units() != t.sales || f.profit.Units() != t.profit ||
        std::abs(f.quantity - t.quantity) > 1e-6) {
        state.SkipWithError("the report and the aggregate query disagree");
    }
}

// kYearEnd carries 23:59:59 so that the inclusive upper bound takes in the whole last day.
const DateTime kDay = DateTime::FromCivil(2025, 6, 15);
const DateTime kJune = DateTime::FromCivil(2025, 6, 1);
const DateTime kJuly = DateTime::FromCivil(2025, 7, 1);
const DateTime kYearEnd = DateTime::FromCivil(2025, 12, 31, 23, 59, 59);
const char* const kGoodsCode = "G0001";  // 1,000 of the 100,000 goods

// Only the report call is timed; Check runs once, after the loop, on the last result. The tickets
// counter is the configured number per day, not a count read back from the data.
void DailyReport(benchmark::State& state) {
    Shop& shop = SharedShop();
    pos::SalesFigures f;
    for (auto _ : state)
        f = pos::DailyReport(shop.databases.sales, kDay);
    Check(state, f, Aggregate(shop.databases.sales.Handle(), kTicketTotals, kDay, kDay.AddDays(1)));
    state.counters["tickets"] = kTicketsPerDay;
}
BENCHMARK(DailyReport)->Unit(benchmark::kMillisecond);

// Times the same aggregate that DailyReport is checked against. DoNotOptimize keeps the unused
// result from being dropped.
void DailyAggregateQuery(benchmark::State& state) {
    Shop& shop = SharedShop();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            Aggregate(shop.databases.sales.Handle(), kTicketTotals, kDay, kDay.AddDays(1)));
    }
}
BENCHMARK(DailyAggregateQuery)->Unit(benchmark::kMillisecond);

void MonthlyReport(benchmark::State& state) {
    Shop& shop = SharedShop();
    pos::SalesFigures f;
    for (auto _ : state)
        f = pos::MonthlyReport(shop.databases.sales, "2025", 5);  // 六月
    Check(state, f, Aggregate(shop.databases.sales.Handle(), kTicketTotals, kJune, kJuly));
}
BENCHMARK(MonthlyReport)->Unit(benchmark::kMillisecond);

void MonthlyAggregateQuery(benchmark::State& state) {
    Shop& shop = SharedShop();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            Aggregate(shop.databases.sales.Handle(), kTicketTotals, kJune, kJuly));
}
BENCHMARK(MonthlyAggregateQuery)->Unit(benchmark::kMillisecond);

// The name is passed empty, matching Aggregate's default name, which becomes the "%%" pattern.
void GoodsReportOfAYear(benchmark::State& state) {
    Shop& shop = SharedShop();
    pos::SalesFigures f;
    for (auto _ : state)
        f = pos::GoodsSalesReport(shop.databases.sales, kGoodsCode, "", kFirstDay, kYearEnd);
    Check(state, f,
          Aggregate(shop.databases.sales.Handle(), kGoodsLineTotals, kFirstDay, kYearEnd,
                    kGoodsCode));
}
BENCHMARK(GoodsReportOfAYear)->Unit(benchmark::kMillisecond);

void GoodsAggregateQueryOfAYear(benchmark::State& state) {
    Shop& shop = SharedShop();
    for (auto _ : state) {
        benchmark::DoNotOptimize(Aggregate(shop.databases.sales.Handle(), kGoodsLineTotals,
                                           kFirstDay, kYearEnd, kGoodsCode));
    }
}
BENCHMARK(GoodsAggregateQueryOfAYear)->Unit(benchmark::kMillisecond);

// The end of an initialisation that scanned every one of the 100,000 goods:
// the working tables are filled directly (the scans are not timed), then the
// goods file is replaced in one transaction and the working tables dropped.
void RebuildGoodsFile(benchmark::State& state) {
    Shop& shop = SharedShop();
    pos::data::Connection& goods = shop.databases.goods;
    pos::GoodsMaintenance maintenance(goods);
    pos::GoodsInitialisation initialisation(shop.databases, maintenance);
    for (auto _ : state) {
        state.PauseTiming();
        initialisation.Start();
        // Copies every row of both goods tables into the working tables, so Finish writes back the
        // full set of goods.
        sqlite3_exec(goods.Handle(),
                     "insert into TempGoods select * from Goods;"
                     "insert into TempGoodsList select * from GoodsIDList",
                     nullptr, nullptr, nullptr);
        goods.SchemaChanged();
        initialisation.StoreUseTemp(true);
        state.ResumeTiming();
        initialisation.Finish(true);
    }
    sqlite3_stmt* raw = nullptr;
    sqlite3_prepare_v2(goods.Handle(), "select count(*) from Goods", -1, &raw, nullptr);
    pos::data::StatementHandle count(raw);
    sqlite3_step(raw);
    // The goods file is rebuilt from a copy of itself, so it must still hold exactly kGoods rows
    // after the last iteration.
    if (sqlite3_column_int(raw, 0) != kGoods)
        state.SkipWithError("the rebuilt goods file lost goods");
    state.counters["goods"] = kGoods;
}
// The iteration count is fixed at 3, because each iteration rewrites the whole goods file.
BENCHMARK(RebuildGoodsFile)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
