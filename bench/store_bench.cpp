// A till of a store beside a till without one, in one run: settling a ticket
// (the server is never on that path), the sync's throughput and lag, and the
// store's reports over three tills' year against the bare aggregate SQL.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "backoffice/store_reports.h"
#include "data/query.h"
#include "demo_data.h"
#include "store/pg_connection.h"
#include "store/store_sync.h"
#include "store/store_transfer.h"
#include "store/till_store_tables.h"
#include "support/pos_sync_process.h"
#include "support/store_till.h"
#include "support/throwaway_postgres.h"

namespace {

using pos::test::StoreTill;
using Clock = std::chrono::steady_clock;

std::string FreshDatabase() {
    static int n = 0;
    return pos::test::CreateStoreServer("bench" + std::to_string(++n));
}

// A 5-line ticket settled through the station's settlement, receipt included.
// Arg 0: no store; arg 1: a store configured (the outbox written in the same
// transaction), with its server up but nobody sending.
void SettleWithAndWithoutStore(benchmark::State& state) {
    const bool withStore = state.range(0) == 1;
    StoreTill till(FreshDatabase(), "A1");
    if (!withStore)
        pos::store::StopRecordingSales(till.Databases().sales);
    std::int64_t n = 0;
    for (auto _ : state)
        till.Settle(5, pos::DateTime::FromCivil(2026, 6, 1, 8, 0, 0).AddSeconds(++n));
    state.SetLabel(withStore ? "store configured" : "no store");
}
BENCHMARK(SettleWithAndWithoutStore)->Arg(0)->Arg(1)->Repetitions(6)->ReportAggregatesOnly(true);

// Tickets a second from the outbox onto the server: 2,000 five-line tickets
// waiting, sent by the sync's rounds.
void SyncThroughput(benchmark::State& state) {
    constexpr int kTickets = 2000;
    for (auto _ : state) {
        state.PauseTiming();
        StoreTill till(FreshDatabase(), "A1");
        pos::tools::GenerateSales(till.Databases().sales,
                                  pos::DateTime::FromCivil(2026, 1, 1, 8, 0, 0), 20, kTickets / 20,
                                  20);
        till.RecordStoredTickets();
        state.ResumeTiming();
        till.SyncNow();
    }
    state.counters["tickets/s"] =
        benchmark::Counter(kTickets, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(SyncThroughput)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// From the settlement's commit to the ticket on the server, with pos-sync's
// loop running beside the till as it does in a shop.
void SettledToOnTheServer(benchmark::State& state) {
    const std::string server = FreshDatabase();
    StoreTill till(server, "A1");
    till.SyncNow();  // the store's tables in place before the first poll
    std::atomic<bool> stop{false};
    pos::store::StoreSync sync(till.Dir(), till.Settings(), nullptr);
    std::thread runner([&] { sync.Run(stop); });
    pos::store::PgConnection pg(server);
    std::vector<double> lags;
    std::int64_t n = 0;
    for (auto _ : state) {
        const std::string number =
            till.Settle(3, pos::DateTime::FromCivil(2026, 6, 1, 8, 0, 0).AddSeconds(++n));
        const auto settled = Clock::now();
        while (pg.Exec("select 1 from store_tickets where ticket = $1", {number}).Rows() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const double lag = std::chrono::duration<double>(Clock::now() - settled).count();
        lags.push_back(lag);
        state.SetIterationTime(lag);
    }
    stop = true;
    runner.join();
    std::sort(lags.begin(), lags.end());
    state.counters["median_lag_ms"] = lags[lags.size() / 2] * 1000;
}
BENCHMARK(SettledToOnTheServer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

// How often the built pos-sync wakes on a till where nothing happens, once it
// is in step: its context switches over 10 s, a second. Each one is the
// processor woken for nothing.
void IdleWakeUpsOfPosSync(benchmark::State& state) {
    StoreTill till(FreshDatabase(), "A1");
    till.Settle(2, pos::DateTime::FromCivil(2026, 6, 1, 8, 0, 0));
    pos::test::PosSyncProcess sync(till.Dir());
    if (!sync.WaitInStep(std::chrono::seconds(15))) {
        state.SkipWithError("pos-sync did not get in step");
        return;
    }
    std::this_thread::sleep_for(std::chrono::seconds(3));  // its look for commits ends
    double perSecond = 0;
    for (auto _ : state) {
        const long long before = pos::test::ContextSwitches(sync.Pid());
        const auto start = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(10));
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        perSecond = static_cast<double>(pos::test::ContextSwitches(sync.Pid()) - before) / seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["wakeups_per_s"] = perSecond;
}
BENCHMARK(IdleWakeUpsOfPosSync)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// Three tills, a year each, on the server once for the report benchmarks.
struct StoreYear {
    std::string server;
    StoreYear() : server(FreshDatabase()) {
        for (const char* code : {"A1", "B2", "C3"}) {
            StoreTill till(server, code);
            pos::tools::GenerateSales(till.Databases().sales,
                                      pos::DateTime::FromCivil(2026, 1, 1, 8, 0, 0), 365, 30, 20);
            till.RecordStoredTickets();
            till.SyncNow();
        }
        // Both sides planned on the same statistics, not on autovacuum's timing.
        pos::store::PgConnection(server).Script("analyze");
    }
    static StoreYear& Get() {
        static StoreYear year;
        return year;
    }
};

const pos::DateTime kYearStart = pos::DateTime::FromCivil(2026, 1, 1, 0, 0, 0);
const pos::DateTime kYearEnd = pos::DateTime::FromCivil(2026, 12, 31, 23, 59, 59);

// The per-goods report of the store over the whole year, as the reports page asks it.
void StoreReportOfAYear(benchmark::State& state) {
    pos::store::PgConnection pg(StoreYear::Get().server);
    for (auto _ : state) {
        auto figures = pos::StoreGoodsSalesReport(pg, "", "", kYearStart, kYearEnd);
        benchmark::DoNotOptimize(figures);
    }
}
BENCHMARK(StoreReportOfAYear)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// The same aggregate as one bare statement, nothing around it.
void BareAggregateSqlOfAYear(benchmark::State& state) {
    pos::store::PgConnection pg(StoreYear::Get().server);
    for (auto _ : state) {
        PGresult* r = PQexec(
            pg.Handle(),
            "select count(*), sum(l.amount), sum(l.quantity), sum(l.profit) from store_tickets t "
            "join store_lines l using (till, ticket) where l.goods_code ilike '%%' and l.name "
            "ilike '%%' and t.settled_at >= '2026-01-01 00:00:00' and t.settled_at <= "
            "'2026-12-31 23:59:59' and t.voided_at is null");
        benchmark::DoNotOptimize(r);
        PQclear(r);
    }
}
BENCHMARK(BareAggregateSqlOfAYear)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// The store's monthly report beside the same bare statement.
void StoreMonthlyReport(benchmark::State& state) {
    pos::store::PgConnection pg(StoreYear::Get().server);
    for (auto _ : state) {
        auto figures = pos::StoreMonthlyReport(pg, "2026", 5);
        benchmark::DoNotOptimize(figures);
    }
}
BENCHMARK(StoreMonthlyReport)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace
