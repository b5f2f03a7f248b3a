// One store server on this machine with many tills: the lag from a
// settlement to the server while every till settles a ticket a second, the
// tickets a second when they settle flat out, and the store's report over a
// hundred tills' year against the bare aggregate SQL.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "backoffice/store_reports.h"
#include "cpu_use.h"
#include "demo_data.h"
#include "store/pg_connection.h"
#include "store/server_schema.h"
#include "store_arrivals.h"
#include "support/store_till.h"
#include "support/throwaway_postgres.h"
#include "till_fleet.h"
#include "wall_clock.h"

namespace {

using namespace std::chrono_literals;
using pos::bench::TillFleet;
using pos::test::ThrowawayPostgres;
using Clock = std::chrono::steady_clock;

// A server of these benchmarks' own: each till holds a session, and a hundred
// tills are more than the tests' shared server admits.
ThrowawayPostgres& ScaleServer() {
    static ThrowawayPostgres server(ThrowawayPostgres::Options{.tcp = true, .maxConnections = 150});
    return server;
}

// A new store database on it, as `pos-store init` makes one; the tills reach
// it over TCP as they do in a shop.
std::string StoreDatabase(const std::string& purpose) {
    static int n = 0;
    const std::string name = "scale_" + purpose + std::to_string(++n);
    pos::store::PgConnection pg(ScaleServer().CreateDatabase(name));
    pos::store::MigrateServer(pg);
    return ScaleServer().TcpConnectionString(name);
}

// The q-th quantile of sorted values, by nearest rank.
double Quantile(const std::vector<double>& sorted, double q) {
    if (sorted.empty())
        return 0;
    const auto rank = static_cast<std::size_t>(std::ceil(q * static_cast<double>(sorted.size())));
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

void CountCpu(benchmark::State& state, const pos::bench::CpuShares& cpu) {
    state.counters["tills_cores"] = cpu.selfCores;
    state.counters["server_cores"] = cpu.serverCores;
    state.counters["machine_busy"] = cpu.machineBusy;
    state.counters["machine_iowait"] = cpu.machineIoWait;
}

// The fleet's syncs all connected and watching the station's files, or the
// benchmark says why not.
bool FleetReady(benchmark::State& state, TillFleet& fleet, pos::store::PgConnection& pg) {
    if (!pos::bench::WaitTillsJoined(pg, fleet.Count(), 120s)) {
        state.SkipWithError(("not every till joined the store: " + fleet.LastNote()).c_str());
        return false;
    }
    if (const int unwatched = fleet.TillsWithoutWatch(); unwatched > 0) {
        state.SkipWithError((std::to_string(unwatched) +
                             " syncs could not watch their files (fs.inotify.max_user_instances)")
                                .c_str());
        return false;
    }
    return true;
}

constexpr auto kWarmUp = 5s;
constexpr auto kSteady = 25s;
// Longest wait for the last tickets to arrive once the tills stop.
constexpr auto kDrain = 60s;

// N tills, each settling a 3-line ticket a second, the tills' first
// settlements spread over the first second. The lag of a ticket runs from
// right after its settlement returned (its commit) to its arrival stamp on the
// server, for the tickets settled after the warm-up.
void TillsSettlingATicketASecond(benchmark::State& state) {
    const auto tills = static_cast<int>(state.range(0));
    const std::string server = StoreDatabase("paced");
    TillFleet fleet(server, tills);
    pos::store::PgConnection pg(server);
    if (!FleetReady(state, fleet, pg))
        return;
    for (auto _ : state) {
        const pos::bench::CpuUse cpuBefore = pos::bench::ReadCpuUse(ScaleServer().ServerPid());
        const double steadyFrom = pos::bench::WallSeconds() + std::chrono::seconds(kWarmUp).count();
        const auto settled = fleet.Settle(1000ms, kWarmUp + kSteady);
        const pos::bench::CpuUse cpuAfter = pos::bench::ReadCpuUse(ScaleServer().ServerPid());
        pos::bench::WaitTicketsOnServer(pg, static_cast<long long>(settled.size()), kDrain);
        const auto arrivals = pos::bench::ArrivalTimes(pg);
        std::vector<double> lags;
        long long missing = 0;
        for (const auto& ticket : settled) {
            if (ticket.settledAt < steadyFrom)
                continue;
            const auto arrival = arrivals.find(pos::bench::ArrivalKey(ticket.till, ticket.ticket));
            if (arrival == arrivals.end())
                ++missing;
            else
                lags.push_back(arrival->second - ticket.settledAt);
        }
        std::sort(lags.begin(), lags.end());
        const double steadySeconds = std::chrono::duration<double>(kSteady).count();
        state.SetIterationTime(steadySeconds);
        state.counters["tickets_per_s"] =
            static_cast<double>(lags.size() + static_cast<std::size_t>(missing)) / steadySeconds;
        state.counters["min_lag_ms"] = lags.empty() ? 0 : lags.front() * 1000;
        state.counters["median_lag_ms"] = Quantile(lags, 0.5) * 1000;
        state.counters["p99_lag_ms"] = Quantile(lags, 0.99) * 1000;
        state.counters["max_lag_ms"] = lags.empty() ? 0 : lags.back() * 1000;
        state.counters["missing"] = static_cast<double>(missing);
        CountCpu(state, pos::bench::SharesBetween(cpuBefore, cpuAfter));
        if (missing > 0)
            state.SetLabel("last sync note: " + fleet.LastNote());
    }
}
BENCHMARK(TillsSettlingATicketASecond)
    ->Arg(10)
    ->Arg(50)
    ->Arg(100)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

constexpr auto kFlatOut = 15s;

// N tills settling back to back: tickets a second settled at the tills, and
// arrived on the server within the same span; then how long the server
// took to catch up with what was left.
void TillsSettlingFlatOut(benchmark::State& state) {
    const auto tills = static_cast<int>(state.range(0));
    const std::string server = StoreDatabase("flat");
    TillFleet fleet(server, tills);
    pos::store::PgConnection pg(server);
    if (!FleetReady(state, fleet, pg))
        return;
    for (auto _ : state) {
        const pos::bench::CpuUse cpuBefore = pos::bench::ReadCpuUse(ScaleServer().ServerPid());
        const double from = pos::bench::WallSeconds();
        const auto settled = fleet.Settle(0ms, kFlatOut);
        const double to = pos::bench::WallSeconds();
        const pos::bench::CpuUse cpuAfter = pos::bench::ReadCpuUse(ScaleServer().ServerPid());
        const long long held =
            pos::bench::WaitTicketsOnServer(pg, static_cast<long long>(settled.size()), kDrain);
        const double caughtUp = pos::bench::WallSeconds();
        long long arrivedInSpan = 0;
        for (const auto& [key, at] : pos::bench::ArrivalTimes(pg)) {
            if (at >= from && at <= to)
                ++arrivedInSpan;
        }
        const double span = to - from;
        state.SetIterationTime(span);
        state.counters["settled_per_s"] = static_cast<double>(settled.size()) / span;
        state.counters["arrived_per_s"] = static_cast<double>(arrivedInSpan) / span;
        state.counters["left_at_end"] =
            static_cast<double>(settled.size()) - static_cast<double>(arrivedInSpan);
        state.counters["catch_up_s"] = caughtUp - to;
        state.counters["missing"] = static_cast<double>(settled.size()) - static_cast<double>(held);
        CountCpu(state, pos::bench::SharesBetween(cpuBefore, cpuAfter));
    }
}
BENCHMARK(TillsSettlingFlatOut)
    ->Arg(10)
    ->Arg(100)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

constexpr int kYearTills = 100;
constexpr int kYearTicketsPerDay = 30;

// A hundred tills, a year each, sent through the sync, on the server once for
// the report benchmark. Two tills are made at a time, one for each core.
struct HundredTillsYear {
    std::string server;
    long long tickets = 0;
    HundredTillsYear() : server(StoreDatabase("year")) {
        auto makeTills = [this](int first) {
            for (int i = first; i < kYearTills; i += 2) {
                pos::test::StoreTill till(server, "Y" + std::to_string(1000 + i));
                pos::tools::GenerateSales(
                    till.Databases().sales, pos::DateTime::FromCivil(2026, 1, 1, 8, 0, 0), 365,
                    kYearTicketsPerDay, 20, 1, static_cast<std::uint32_t>(i + 1));
                till.RecordStoredTickets();
                till.SyncNow();
            }
        };
        std::exception_ptr otherFailed;
        {
            std::jthread other([&] {
                try {
                    makeTills(1);
                } catch (...) {
                    otherFailed = std::current_exception();
                }
            });
            makeTills(0);
        }
        if (otherFailed)
            std::rethrow_exception(otherFailed);
        pos::store::PgConnection pg(server);
        // Both sides planned on the same statistics, not on autovacuum's timing.
        pg.Script("analyze");
        tickets = pg.Exec("select count(*) from store_tickets").Integer(0, 0);
    }
    static HundredTillsYear& Get() {
        static HundredTillsYear year;
        return year;
    }
};

const pos::DateTime kYearStart = pos::DateTime::FromCivil(2026, 1, 1, 0, 0, 0);
const pos::DateTime kYearEnd = pos::DateTime::FromCivil(2026, 12, 31, 23, 59, 59);

double SecondsOf(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The per-goods report of the store over a year of a hundred tills, as the
// reports page asks it, each time beside the same aggregate as one bare
// statement: the time is the report's, the ratio the report's over the bare
// statement's.
void StoreReportOfAHundredTillsYear(benchmark::State& state) {
    HundredTillsYear& year = HundredTillsYear::Get();
    pos::store::PgConnection pg(year.server);
    auto report = [&] {
        auto figures = pos::StoreGoodsSalesReport(pg, "", "", kYearStart, kYearEnd);
        benchmark::DoNotOptimize(figures);
    };
    auto bare = [&] {
        pos::store::PgResult r = pg.Exec(
            "select count(*), sum(l.amount), sum(l.quantity), sum(l.profit) from store_tickets t "
            "join store_lines l using (till, ticket) where l.goods_code ilike '%%' and l.name "
            "ilike '%%' and t.settled_at >= '2026-01-01 00:00:00' and t.settled_at <= "
            "'2026-12-31 23:59:59'");
        benchmark::DoNotOptimize(r);
    };
    // Both read the tables once before either is timed.
    report();
    bare();
    double reportSeconds = 0;
    double bareSeconds = 0;
    for (auto _ : state) {
        const double r = SecondsOf(report);
        bareSeconds += SecondsOf(bare);
        reportSeconds += r;
        state.SetIterationTime(r);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["report_ms"] = reportSeconds / n * 1000;
    state.counters["bare_sql_ms"] = bareSeconds / n * 1000;
    state.counters["ratio"] = bareSeconds > 0 ? reportSeconds / bareSeconds : 0;
    state.counters["tickets"] = static_cast<double>(year.tickets);
}
BENCHMARK(StoreReportOfAHundredTillsYear)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
