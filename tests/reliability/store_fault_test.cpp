// A store of three tills under faults: sellers killed mid-settlement, pos-sync
// killed at random moments, the server stopped, crashed and restarted, the
// network cut. Once all is back, every till's tickets must be on the server
// exactly once, and the figures equal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <random>
#include <thread>

#include "backoffice/reports.h"
#include "data/query.h"
#include "data/station_databases.h"
#include "data/ticket_deletion.h"
#include "data/ticket_number.h"
#include "store/pg_connection.h"
#include "store/server_schema.h"
#include "store/store_transfer.h"
#include "store/till_store_tables.h"
#include "support/harness_report.h"
#include "support/store_till.h"
#include "support/tcp_proxy.h"
#include "support/throwaway_postgres.h"

namespace pos::test {
namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kSeed = 20261213;
constexpr int kTills = 3;

DateTime Clock(std::int64_t counter) {
    return DateTime::FromCivil(2026, 5, 1, 8, 0, 0).AddSeconds(counter * 600);
}

// A till selling until killed: settlements, now and then a ticket deleted in
// the browser or a span deleted in the back office, each its own transaction.
[[noreturn]] void Sell(const std::filesystem::path& dir, std::uint32_t seed) {
    try {
        data::StationDatabases dbs;
        data::OpenStationDatabases(dbs, dir);
        store::RecordChangesForStore(dbs.goods, dbs.sales);
        data::TicketNumber number = *data::LoadNextTicketNumber(dbs.sales);
        std::mt19937 random(seed);
        for (;;) {
            const int pick = static_cast<int>(random() % 20);
            if (pick == 0 && number.counter > 3) {
                const data::TicketNumber victim{
                    number.prefix, static_cast<std::int64_t>(random() % number.counter)};
                data::DeleteSettledTickets(dbs.sales, "select * from maintick where 发票编号=:x",
                                           "delete from maintick where 发票编号=:x",
                                           {{"x", victim.Text()}});
            } else if (pick == 1 && number.counter > 10) {
                const std::int64_t from = static_cast<std::int64_t>(random() % number.counter);
                DeleteSalesOfSpan(dbs.sales, Clock(from), Clock(from + 2));
            } else {
                std::vector<int> goods;
                for (int i = 0; i <= static_cast<int>(number.counter % 4); ++i)
                    goods.push_back(static_cast<int>(random() % 20));
                SettleGeneratedGoods(dbs, dir, number, goods, Clock(number.counter));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(random() % 15));
        }
    } catch (const std::exception& e) {
        fprintf(stderr, "seller: %s\n", e.what());
        _exit(2);
    }
}

pid_t StartSeller(const std::filesystem::path& dir, std::uint32_t seed) {
    const pid_t pid = fork();
    if (pid == 0)
        Sell(dir, seed);
    return pid;
}

pid_t StartSync(const std::filesystem::path& dir) {
    const pid_t pid = fork();
    if (pid == 0) {
        const std::string log = (dir / "pos-sync.log").string();
        execl(POS_SYNC_EXE, POS_SYNC_EXE, dir.c_str(), "--log", log.c_str(), nullptr);
        _exit(127);
    }
    return pid;
}

// Kills and reaps; a child that died by itself before is a failure of its own.
void KillAndReap(pid_t& pid, bool expectAlive = true) {
    if (pid <= 0)
        return;
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    if (expectAlive) {
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "a child ended by itself, status " << status;
    }
    pid = -1;
}

// ticket -> lines, of a till's own files.
std::map<std::string, int> TillTickets(data::Connection& sales) {
    std::map<std::string, int> tickets;
    data::Query q(sales);
    q.SetSql(
        "select a.发票编号 as n, (select count(*) from tick b where b.发票编号=a.发票编号) as c "
        "from maintick a");
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        tickets[q.FieldByName("n").AsText()] = static_cast<int>(q.FieldByName("c").AsInteger());
    return tickets;
}

std::map<std::string, int> ServerTickets(store::PgConnection& pg, const std::string& till) {
    std::map<std::string, int> tickets;
    store::PgResult r = pg.Exec(
        "select t.ticket, (select count(*) from store_lines l where l.till = t.till and "
        "l.ticket = t.ticket) from store_tickets t where t.till = $1",
        {till});
    for (int i = 0; i < r.Rows(); ++i)
        tickets[r.Text(i, 0)] = static_cast<int>(r.Integer(i, 1));
    return tickets;
}

TEST(StoreFaults, NothingIsLostOrCountedTwiceWhateverDiesAndWhenever) {
    ThrowawayPostgres server(ThrowawayPostgres::Options{.tcp = true});
    TcpProxy network(server.TcpPort());
    {
        store::PgConnection admin(server.ConnectionString());
        store::MigrateServer(admin);
    }
    const std::string conninfo = "host=127.0.0.1 port=" + std::to_string(network.Port()) +
                                 " user=postgres dbname=postgres connect_timeout=2";
    std::vector<std::unique_ptr<StoreTill>> tills;
    for (int t = 0; t < kTills; ++t) {
        tills.push_back(std::make_unique<StoreTill>(conninfo, "T" + std::to_string(t + 1)));
        tills.back()->Databases().goods.Close();  // no connection may cross a fork
        tills.back()->Databases().sales.Close();
    }

    std::mt19937 random(kSeed);
    std::vector<pid_t> sellers(kTills, -1);
    std::vector<pid_t> syncs(kTills, -1);
    // However the test ends, no child outlives it or its folders.
    struct Reaper {
        std::vector<pid_t>& a;
        std::vector<pid_t>& b;
        ~Reaper() {
            for (auto* list : {&a, &b}) {
                for (pid_t& pid : *list)
                    KillAndReap(pid, false);
            }
        }
    } reaper{sellers, syncs};
    for (int t = 0; t < kTills; ++t) {
        sellers[t] = StartSeller(tills[t]->Dir(), kSeed + t);
        syncs[t] = StartSync(tills[t]->Dir());
    }
    int sellerKills = 0;
    int syncKills = 0;
    int restarts = 0;
    int cuts = 0;
    int goodsChanges = 0;
    constexpr int kEvents = 90;
    for (int e = 0; e < kEvents; ++e) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100 + random() % 400));
        const int t = static_cast<int>(random() % kTills);
        switch (random() % 6) {
            case 0:
                KillAndReap(sellers[t]);
                sellers[t] = StartSeller(tills[t]->Dir(), kSeed + 100 * e + t);
                ++sellerKills;
                break;
            case 1:
                KillAndReap(syncs[t]);
                syncs[t] = StartSync(tills[t]->Dir());
                ++syncKills;
                break;
            case 2:
                if (random() % 2)
                    server.Kill();
                else
                    server.Stop();
                std::this_thread::sleep_for(std::chrono::milliseconds(random() % 1500));
                server.Start();
                ++restarts;
                break;
            case 3:
                // The store's goods changed at the server, when it is up.
                try {
                    store::PgConnection direct(server.ConnectionString());
                    direct.Exec(
                        "insert into store_goods (goods_id, name, unit, price1) values ($1, "
                        "'新品', '个', $2::numeric) on conflict (goods_key) do update set "
                        "price1 = excluded.price1",
                        {"S" + std::to_string(random() % 8), std::to_string(1 + random() % 50)});
                    ++goodsChanges;
                } catch (const store::StoreError&) {
                    // down at the moment, or its tables not made yet
                }
                break;
            default:
                network.Cut(random() % 2 ? CutMode::Silent : CutMode::Refuse);
                std::this_thread::sleep_for(std::chrono::milliseconds(500 + random() % 2500));
                network.Restore();
                ++cuts;
                break;
        }
    }
    for (int t = 0; t < kTills; ++t) {
        KillAndReap(sellers[t]);
        ++sellerKills;
    }

    // Everything back: the syncs drain the outboxes.
    long long lost = 0;
    long long duplicated = 0;
    const auto deadline = std::chrono::steady_clock::now() + 90s;
    for (int t = 0; t < kTills; ++t) {
        data::StationDatabases dbs;
        data::OpenStationDatabases(dbs, tills[t]->Dir());
        store::CreateTillStoreTables(dbs.goods, dbs.sales);
        while (store::ReadOutboxes(dbs.goods, dbs.sales).salesEntries > 0 &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(50ms);
        EXPECT_EQ(store::ReadOutboxes(dbs.goods, dbs.sales).salesEntries, 0)
            << "till " << t + 1 << " did not drain";
        store::PgConnection pg(conninfo);
        const auto own = TillTickets(dbs.sales);
        const auto stored = ServerTickets(pg, "T" + std::to_string(t + 1));
        EXPECT_GT(own.size(), 20u);
        for (const auto& [ticket, lines] : own) {
            auto it = stored.find(ticket);
            if (it == stored.end())
                lost += 1 + lines;
            else if (it->second < lines)
                lost += lines - it->second;
            else
                duplicated += it->second - lines;
        }
        for (const auto& [ticket, lines] : stored) {
            if (!own.count(ticket))
                duplicated += 1 + lines;  // deleted on the till, alive on the server
        }
        // The figures: every ticket's amount due, summed on both sides.
        Money tillSales;
        data::Query heads(dbs.sales);
        heads.SetSql("select * from maintick");
        heads.Open();
        for (heads.First(); !heads.Eof(); heads.Next())
            tillSales += heads.FieldByName("应收").AsMoney();
        store::PgResult sum =
            pg.Exec("select coalesce(sum(due), 0)::text from store_tickets where till = $1",
                    {"T" + std::to_string(t + 1)});
        EXPECT_EQ(Money::Parse(sum.Text(0, 0))->Format00(), tillSales.Format00());

        // The goods the server changed, on this till as on the server.
        const std::string serverGoods =
            pg.Exec(
                  "select coalesce(string_agg(goods_id || '=' || price1::text, ',' order by "
                  "goods_id), '') from store_goods where not deleted")
                .Text(0, 0);
        auto tillGoods = [&dbs] {
            std::string text;
            data::Query q(dbs.goods);
            q.SetSql("select * from Goods where GoodsID like 'S%' order by GoodsID");
            q.Open();
            for (q.First(); !q.Eof(); q.Next()) {
                text += (text.empty() ? "" : ",") + q.FieldByName("GoodsID").AsText() + "=" +
                        q.FieldByName("Price1").AsMoney().Format00() + "00";
            }
            return text;
        };
        while (tillGoods() != serverGoods && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(50ms);
        EXPECT_EQ(tillGoods(), serverGoods) << "till " << t + 1;
    }
    EXPECT_GT(goodsChanges, 0);
    for (int t = 0; t < kTills; ++t)
        KillAndReap(syncs[t]);
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(duplicated, 0);
    ReportHarnessLine("store " + std::to_string(sellerKills + syncKills) + " " +
                      std::to_string(restarts) + " " + std::to_string(cuts) + " " +
                      std::to_string(lost) + " " + std::to_string(duplicated));
    std::cout << "store: " << sellerKills << " sellers and " << syncKills << " syncs killed, "
              << restarts << " server restarts, " << cuts << " network cuts, " << goodsChanges
              << " goods changes at the server, " << lost << " lost, " << duplicated
              << " duplicated\n";
}

}  // namespace
}  // namespace pos::test
