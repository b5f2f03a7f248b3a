// A store of three tills under faults: sellers killed mid-settlement, pos-sync
// killed at random moments, the server stopped, crashed and restarted, the
// network cut, a till's sales file put back to an older copy, a folder copied
// under the same till code, a till replaced by a new folder. Once all is back,
// every till's tickets must be on the server exactly once, and the figures
// equal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "backoffice/reports.h"
#include "data/ini_file.h"
#include "data/query.h"
#include "data/station_databases.h"
#include "data/station_settings.h"
#include "data/ticket_deletion.h"
#include "ticket_core/ticket_number.h"
#include "store/pg_connection.h"
#include "store/server_schema.h"
#include "store/store_transfer.h"
#include "store/sync_status.h"
#include "store/till_handshake.h"
#include "store/till_identity.h"
#include "store/till_store_tables.h"
#include "support/harness_report.h"
#include "support/store_till.h"
#include "support/tcp_proxy.h"
#include "support/temp_dir.h"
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
// It opens its files as the station does at start.
[[noreturn]] void Sell(const std::filesystem::path& dir, const std::string& code,
                       std::uint32_t seed) {
    try {
        data::StationDatabases dbs;
        data::OpenStationDatabases(dbs, dir);
        store::RecordChangesForStore(dbs.goods, dbs.sales);
        store::EnsureTillIdentity(dbs.goods, dbs.sales, dir, code);
        store::ContinueNumberingFromMemory(dbs.goods, dbs.sales);
        TicketNumber number = *LoadNextTicketNumber(dbs.sales);
        std::mt19937 random(seed);
        for (;;) {
            const int pick = static_cast<int>(random() % 20);
            if (pick == 0 && number.counter > 3) {
                const TicketNumber victim{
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

pid_t StartSeller(const std::filesystem::path& dir, const std::string& code, std::uint32_t seed) {
    const pid_t pid = fork();
    if (pid == 0)
        Sell(dir, code, seed);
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
        "l.ticket = t.ticket) from store_tickets t where t.till = $1 and t.voided_at is null",
        {till});
    for (int i = 0; i < r.Rows(); ++i)
        tickets[r.Text(i, 0)] = static_cast<int>(r.Integer(i, 1));
    return tickets;
}

// The tickets of a folder's sales file, read through a connection of its own.
std::map<std::string, int> FolderTickets(const std::filesystem::path& dir) {
    data::StationDatabases dbs;
    data::OpenStationDatabases(dbs, dir);
    return TillTickets(dbs.sales);
}

// Waits until the folder's sales outbox is empty; false when it did not empty in time.
bool Drained(const std::filesystem::path& dir, std::chrono::steady_clock::duration timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    data::StationDatabases dbs;
    data::OpenStationDatabases(dbs, dir);
    store::CreateTillStoreTables(dbs.goods, dbs.sales);
    for (;;) {
        if (store::ReadOutboxes(dbs.goods, dbs.sales).salesEntries == 0)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(50ms);
    }
}

// A copy of the sales file as the station's shut-down copy is made: SQLite's
// backup, from a connection of its own, while the seller goes on.
void TakeCopy(const std::filesystem::path& dir, const std::filesystem::path& destination) {
    data::StationDatabases dbs;
    data::OpenStationDatabases(dbs, dir);
    data::BackUpDatabase(dbs.sales, destination);
}

// The sales file put back to `copy`, as a shop does: the file and its journal
// moved aside, the copy in its place.
void PutBack(const std::filesystem::path& dir, const std::filesystem::path& copy, int n) {
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const std::filesystem::path file = dir / (std::string("LXdata.mdb") + suffix);
        if (std::filesystem::exists(file))
            std::filesystem::rename(file,
                                    dir / ("LXdata.lost" + std::to_string(n) + ".mdb" + suffix));
    }
    std::filesystem::copy_file(copy, dir / "LXdata.mdb");
}

bool RefusedWithin(const std::filesystem::path& dir, pid_t sync,
                   std::chrono::steady_clock::duration timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        const auto status = store::ReadSyncStatus(dir);
        if (status && status->pid == sync && status->state == store::SyncStatus::State::Refused)
            return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

// Counts what the server holds against what the till holds: a ticket or line
// missing on the server is lost, one more on the server is counted twice. A
// ticket the server had when the till's file was put back, still on the
// server but not brought back into the file, is lost too.
void Compare(const std::map<std::string, int>& own, const std::map<std::string, int>& stored,
             const std::set<std::string>& heldAtPutBack, long long& lost, long long& duplicated,
             const std::string& till) {
    for (const auto& [ticket, lines] : own) {
        auto it = stored.find(ticket);
        if (it == stored.end()) {
            lost += 1 + lines;
            ADD_FAILURE() << till << ": " << ticket << " not on the server";
        } else if (it->second < lines) {
            lost += lines - it->second;
            ADD_FAILURE() << till << ": " << ticket << " lacks lines on the server";
        } else if (it->second > lines) {
            duplicated += it->second - lines;
            ADD_FAILURE() << till << ": " << ticket << " has lines twice on the server";
        }
    }
    for (const auto& [ticket, lines] : stored) {
        if (own.count(ticket))
            continue;
        if (heldAtPutBack.count(ticket)) {
            lost += 1 + lines;  // not brought back into the file put back
            ADD_FAILURE() << till << ": " << ticket << " did not come back into the till";
        } else {
            duplicated += 1 + lines;  // deleted on the till, alive on the server
            ADD_FAILURE() << till << ": " << ticket << " on the server, not on the till";
        }
    }
}

Money TillDue(data::Connection& sales) {
    Money due;
    data::Query heads(sales);
    heads.SetSql("select * from maintick");
    heads.Open();
    for (heads.First(); !heads.Eof(); heads.Next())
        due += heads.FieldByName("应收").AsMoney();
    return due;
}

std::string ServerDue(store::PgConnection& pg, const std::string& till) {
    return Money::Parse(
               pg.Exec("select coalesce(sum(due), 0)::text from store_tickets where till = $1 and "
                       "voided_at is null",
                       {till})
                   .Text(0, 0))
        ->Format00();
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
    auto closeFiles = [](StoreTill& till) {
        till.Databases().goods.Close();  // no connection may cross a fork
        till.Databases().sales.Close();
    };
    std::vector<std::unique_ptr<StoreTill>> tills;
    std::vector<std::filesystem::path> dirs;  // the folder selling as each till now
    std::vector<std::string> codes;
    for (int t = 0; t < kTills; ++t) {
        codes.push_back("T" + std::to_string(t + 1));
        tills.push_back(std::make_unique<StoreTill>(conninfo, codes.back()));
        closeFiles(*tills.back());
        dirs.push_back(tills.back()->Dir());
    }
    // The copied folder sells as index kTills, first under its original's code.
    TempDir copyRoot;
    const std::filesystem::path copyDir = copyRoot / "station";
    dirs.push_back(copyDir);
    codes.push_back("");
    TempDir copies;  // older copies of the sales files
    std::vector<std::vector<std::filesystem::path>> older(kTills);
    std::vector<std::set<std::string>> heldAtPutBack(kTills);

    std::mt19937 random(kSeed);
    const int copyAt = 10 + static_cast<int>(random() % 20);
    const int renameAt = copyAt + 10 + static_cast<int>(random() % 20);
    const int replaceAt = 20 + static_cast<int>(random() % 50);
    const int copied = static_cast<int>(random() % kTills);
    // Not the copied till: its refused copy would be the next to ask for the code.
    const int replaced = (copied + 1 + static_cast<int>(random() % (kTills - 1))) % kTills;
    std::cerr << "T" << copied + 1 << " is copied at event " << copyAt << ", T" << replaced + 1
              << " replaced at event " << replaceAt << "\n";

    std::vector<pid_t> sellers(kTills + 1, -1);
    std::vector<pid_t> syncs(kTills + 1, -1);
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
        sellers[t] = StartSeller(dirs[t], codes[t], kSeed + t);
        syncs[t] = StartSync(dirs[t]);
    }
    int sellerKills = 0;
    int syncKills = 0;
    int restarts = 0;
    int cuts = 0;
    int goodsChanges = 0;
    int restores = 0;
    int copiesMade = 0;
    int replacements = 0;
    long long goneWithFiles = 0;      // settled on a file put back before reaching the server
    std::set<std::string> inherited;  // the copy's tickets made by its original
    std::unique_ptr<StoreTill> replacement;
    constexpr int kEvents = 90;
    for (int e = 0; e < kEvents; ++e) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100 + random() % 400));
        if (e == copyAt) {
            // The whole folder copied while stopped; the copy asks for the same code.
            const int c = copied;
            KillAndReap(sellers[c]);
            KillAndReap(syncs[c]);
            std::filesystem::copy(dirs[c], copyDir, std::filesystem::copy_options::recursive);
            codes[kTills] = codes[c];
            for (const auto& [ticket, lines] : FolderTickets(copyDir))
                inherited.insert(ticket);
            sellers[c] = StartSeller(dirs[c], codes[c], kSeed + 100 * e + c);
            syncs[c] = StartSync(dirs[c]);
            sellers[kTills] = StartSeller(copyDir, codes[kTills], kSeed + 100 * e + kTills);
            syncs[kTills] = StartSync(copyDir);
            EXPECT_TRUE(RefusedWithin(copyDir, syncs[kTills], 10s))
                << "the copy of " << codes[c] << " was not refused";
            ++copiesMade;
        }
        if (e == renameAt && syncs[kTills] > 0) {
            // The copy given a free code of its own.
            KillAndReap(syncs[kTills]);
            codes[kTills] = "C1";
            IniFile ini(FindSettingsFile(copyDir));
            WriteSetting(ini, setup_key::kStoreTill, codes[kTills]);
            syncs[kTills] = StartSync(copyDir);
        }
        if (e == replaceAt) {
            // A till stopped for good, a brand new folder in its place.
            const int r = replaced;
            KillAndReap(sellers[r]);
            Drained(dirs[r], 20s);
            KillAndReap(syncs[r]);
            replacement = std::make_unique<StoreTill>(conninfo, codes[r]);
            closeFiles(*replacement);
            dirs[r] = replacement->Dir();
            older[r].clear();  // the old folder's copies are not the new one's
            heldAtPutBack[r].clear();
            {
                store::PgConnection direct(server.ConnectionString());
                EXPECT_EQ(direct.Exec("select store_replace_till($1)::text", {codes[r]}).Text(0, 0),
                          "true");
            }
            syncs[r] = StartSync(dirs[r]);
            // As an administrator does it: the new till takes the code over
            // (and its tickets back) before it sells, so it hands out no
            // number the store already holds.
            const auto until = std::chrono::steady_clock::now() + 20s;
            for (;;) {
                const auto status = store::ReadSyncStatus(dirs[r]);
                if ((status && status->state == store::SyncStatus::State::Online) ||
                    std::chrono::steady_clock::now() > until)
                    break;
                std::this_thread::sleep_for(50ms);
            }
            sellers[r] = StartSeller(dirs[r], codes[r], kSeed + 100 * e + r);
            ++replacements;
        }
        const int t = static_cast<int>(random() % kTills);
        switch (random() % 8) {
            case 0:
                KillAndReap(sellers[t]);
                sellers[t] = StartSeller(dirs[t], codes[t], kSeed + 100 * e + t);
                ++sellerKills;
                break;
            case 1:
                KillAndReap(syncs[t]);
                syncs[t] = StartSync(dirs[t]);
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
            case 4: {
                const std::filesystem::path copy =
                    copies / (codes[t] + "-" + std::to_string(e) + ".mdb");
                TakeCopy(dirs[t], copy);
                older[t].push_back(copy);
                break;
            }
            case 5: {
                if (older[t].empty())
                    break;
                const auto& copy = older[t][random() % older[t].size()];
                KillAndReap(sellers[t]);
                ++sellerKills;
                // pos-sync killed, or left running to find the file replaced
                // under it; then it has sent all there was before the reading.
                const bool syncRuns = random() % 2 && Drained(dirs[t], 10s);
                if (!syncRuns) {
                    KillAndReap(syncs[t]);
                    ++syncKills;
                }
                const auto before = FolderTickets(dirs[t]);
                store::PgConnection direct(server.ConnectionString());
                for (const auto& [ticket, lines] : ServerTickets(direct, codes[t])) {
                    heldAtPutBack[t].insert(ticket);
                }
                for (const auto& [ticket, lines] : before) {
                    if (!heldAtPutBack[t].count(ticket))
                        ++goneWithFiles;
                }
                PutBack(dirs[t], copy, e);
                if (!syncRuns)
                    syncs[t] = StartSync(dirs[t]);
                sellers[t] = StartSeller(dirs[t], codes[t], kSeed + 100 * e + t);
                ++restores;
                break;
            }
            default:
                network.Cut(random() % 2 ? CutMode::Silent : CutMode::Refuse);
                std::this_thread::sleep_for(std::chrono::milliseconds(500 + random() % 2500));
                network.Restore();
                ++cuts;
                break;
        }
    }
    for (int t = 0; t <= kTills; ++t) {
        if (sellers[t] > 0) {
            KillAndReap(sellers[t]);
            ++sellerKills;
        }
    }

    // Everything back: the syncs drain the outboxes.
    long long lost = 0;
    long long duplicated = 0;
    const auto deadline = std::chrono::steady_clock::now() + 90s;
    for (int t = 0; t <= kTills; ++t) {
        if (t == kTills && copiesMade == 0)
            break;
        data::StationDatabases dbs;
        data::OpenStationDatabases(dbs, dirs[t]);
        store::CreateTillStoreTables(dbs.goods, dbs.sales);
        while (store::ReadOutboxes(dbs.goods, dbs.sales).salesEntries > 0 &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(50ms);
        EXPECT_EQ(store::ReadOutboxes(dbs.goods, dbs.sales).salesEntries, 0)
            << codes[t] << " did not drain";
        store::PgConnection pg(conninfo);
        auto own = TillTickets(dbs.sales);
        const auto stored = ServerTickets(pg, codes[t]);
        if (t == kTills) {
            // The copy's own tickets only: those made before the copy are the original's.
            for (const std::string& ticket : inherited)
                own.erase(ticket);
            EXPECT_EQ(codes[t], "C1");
            EXPECT_GT(own.size(), 5u);
            Compare(own, stored, {}, lost, duplicated, codes[t]);
            Money copyDue;
            for (const auto& [ticket, lines] : own) {
                data::Query head(dbs.sales);
                head.SetSql("select * from maintick where 发票编号=:x");
                head.SetParam("x", ticket);
                head.Open();
                copyDue += head.FieldByName("应收").AsMoney();
            }
            EXPECT_EQ(ServerDue(pg, codes[t]), copyDue.Format00());
            continue;
        }
        EXPECT_GT(own.size(), 20u);
        Compare(own, stored, heldAtPutBack[t], lost, duplicated, codes[t]);
        // The figures: every ticket's amount due, summed on both sides.
        EXPECT_EQ(ServerDue(pg, codes[t]), TillDue(dbs.sales).Format00()) << codes[t];
        // Tickets the store kept aside are a ticket number used twice.
        const store::PgResult conflicts = pg.Exec(
            "select c.ticket || ' from ' || c.installation || ' entry ' || c.entry || ' at ' || "
            "c.at || ': ' || c.head::text || ' ' || coalesce(c.lines::text, '') || ' held: ' || "
            "coalesce((select k.installation || ' entry ' || k.entry || ' ' || k.settled_at || ' "
            "received ' || k.received_at || ' ' || (select string_agg(l.seq || '/' || l.goods_code "
            "|| '/' || l.amount, ',' order by l.line) from store_lines l where l.till = k.till and "
            "l.ticket = k.ticket) from store_tickets k where k.till = c.till and k.ticket = "
            "c.ticket), '-') from "
            "store_ticket_conflicts c where c.till = $1",
            {codes[t]});
        std::string conflictList;
        for (int i = 0; i < conflicts.Rows(); ++i)
            conflictList += conflicts.Text(i, 0) + "\n";
        EXPECT_EQ(conflicts.Rows(), 0) << codes[t] << "\n" << conflictList;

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
        EXPECT_EQ(tillGoods(), serverGoods) << codes[t];
    }
    EXPECT_GT(goodsChanges, 0);
    EXPECT_GT(restores, 0);
    EXPECT_EQ(copiesMade, 1);
    EXPECT_EQ(replacements, 1);
    for (int t = 0; t <= kTills; ++t)
        KillAndReap(syncs[t]);
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(duplicated, 0);
    // kills, restarts, cuts, lost, duplicated first, as ./test reads them.
    ReportHarnessLine("store " + std::to_string(sellerKills + syncKills) + " " +
                      std::to_string(restarts) + " " + std::to_string(cuts) + " " +
                      std::to_string(lost) + " " + std::to_string(duplicated) + " " +
                      std::to_string(restores) + " " + std::to_string(copiesMade) + " " +
                      std::to_string(replacements));
    std::cout << "store: " << sellerKills << " sellers and " << syncKills << " syncs killed, "
              << restarts << " server restarts, " << cuts << " network cuts, " << goodsChanges
              << " goods changes at the server, " << restores << " restores (" << goneWithFiles
              << " tickets gone with their files), " << copiesMade << " copies, " << replacements
              << " replacements, " << lost << " lost, " << duplicated << " duplicated\n";
}

}  // namespace
}  // namespace pos::test
