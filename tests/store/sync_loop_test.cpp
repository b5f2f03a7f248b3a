// pos-sync's loop beside a selling station: it must not make the station's
// writes or its own fail, must not stall sales for a transaction someone left
// open at the server, must sleep when there is nothing to do, and must follow
// a sales file that was put back from its copy.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "data/query.h"
#include "data/station_databases.h"
#include "ticket_core/ticket_number.h"
#include "store/folder_watch.h"
#include "store/pg_connection.h"
#include "store/store_sync.h"
#include "store/store_transfer.h"
#include "store/till_identity.h"
#include "store/till_store_tables.h"
#include "support/pos_sync_process.h"
#include "support/station_folder_fixture.h"
#include "support/store_till.h"
#include "support/temp_dir.h"
#include "support/throwaway_postgres.h"

namespace pos::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Builds a time on one fixed day, counted in whole minutes from its 09:00. For example, At(3) adds
// 180 seconds and gives 09:03, so each settled ticket in a test gets its own later time.
DateTime At(int minute) {
    return DateTime::FromCivil(2026, 4, 1, 9, 0, 0).AddSeconds(minute * 60LL);
}

// Updates one Goods row on whatever connection it is given. On the till's own goods database this
// is an ordinary station edit, which the Goods upload case expects to add outbox entries.
void Rename(data::Connection& goods, const std::string& id, const std::string& name) {
    data::Query q(goods);
    q.SetSql("update Goods set GdsName=:n where GoodsID=:x");
    q.SetParam("n", name);
    q.SetParam("x", id);
    q.Exec();
}

class SyncLoopTest : public ::testing::Test {
protected:
    // Gives every test a store server of its own, named after the test. Parameterised test names
    // contain '/', as in "SucceedsAndLeavesTheNewEntryWaiting/Sales", so each '/' is replaced by
    // '_' after the name is cut to 40 characters.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->name()).substr(0, 40);
        for (char& c : name)
            if (c == '/')
                c = '_';
        server_ = CreateStoreServer(name);
    }

    // Opens a fresh connection for each call and returns the first column of the first row as
    // text. The statement must therefore return at least one row, as a count(*) or a "returning"
    // clause does.
    std::string Scalar(const std::string& sql, const store::PgParams& params = {}) {
        store::PgConnection pg(server_);
        return pg.Exec(sql, params).Text(0, 0);
    }

    // Polls one connection every 10 ms until the ticket shows up or the limit passes. Because the
    // loop is a do-while, even a zero limit still looks once.
    bool OnServerWithin(const std::string& ticket, std::chrono::milliseconds limit) {
        store::PgConnection pg(server_);
        const auto until = Clock::now() + limit;
        do {
            if (pg.Exec("select 1 from store_tickets where ticket = $1", {ticket}).Rows() > 0)
                return true;
            std::this_thread::sleep_for(10ms);
        } while (Clock::now() < until);
        return false;
    }

    std::string server_;
};

// What one upload does while the station commits: each outbox, slowed at the
// server so that the station's commit falls inside the server's call.
struct UploadCase {
    const char* name;
    // A trigger that sleeps one second on each row inserted or updated is put on this table, so
    // the upload's server call stays open while the station writes.
    const char* slowTable;  // where the server's part of the upload writes
    // Makes one station write whose outbox entries are left for the upload to find. It is called
    // once before the upload and once during it.
    std::function<void(StoreTill&)> leaveOneWaiting;
    // Runs one upload over pos-sync's own connections and returns how many entries it sent.
    std::function<int(data::StationDatabases&, store::PgConnection&)> upload;
    // Picks out this case's outbox count, for sales or for goods.
    std::function<long long(const store::Outboxes&)> waiting;
};

class UploadWhileTheStationWrites : public SyncLoopTest,
                                    public ::testing::WithParamInterface<UploadCase> {};

// The station thread waits until a backend of this database is inside the trigger's sleep, which
// means the upload is mid-call, and only then writes. The upload must finish without error and
// send exactly the entry left before it started. The entries from the concurrent write must all
// still be waiting afterwards, neither sent nor cleared.
TEST_P(UploadWhileTheStationWrites, SucceedsAndLeavesTheNewEntryWaiting) {
    const UploadCase& c = GetParam();
    StoreTill till(server_, "A1");
    // The store's tables must exist before the trigger can be created on slowTable.
    till.SyncNow();  // the store's tables
    store::PgConnection(server_).Script(
        std::string("create function slow() returns trigger language plpgsql as ") +
        "$$ begin perform pg_sleep(1); return new; end $$; "
        "create trigger slow before insert or update on " +
        c.slowTable + " for each row execute function slow()");
    // This is the one entry the upload is expected to send. Its insert at the server fires the
    // slow trigger.
    c.leaveOneWaiting(till);

    // pos-sync's own connections, no recording triggers.
    data::StationDatabases sync;
    data::OpenStationDatabases(sync, till.Dir());
    std::exception_ptr stationFailed;
    long long written = 0;  // outbox entries of the station's write
    std::thread station([&] {
        try {
            store::PgConnection watch(server_);
            const auto until = Clock::now() + 20s;
            // A wait_event of 'PgSleep' shows a backend is inside the trigger's pg_sleep.
            // Filtering on datname keeps other tests' servers or databases from matching.
            while (watch
                       .Exec("select 1 from pg_stat_activity where wait_event = 'PgSleep' and "
                             "datname = current_database()")
                       .Rows() == 0) {
                // The 20-second bound turns an upload that never reaches the server into a failure
                // rather than a hang.
                if (Clock::now() > until)
                    throw std::runtime_error("the upload never reached the server");
                std::this_thread::sleep_for(5ms);
            }
            data::StationDatabases& station = till.Databases();
            // Counting before and after the write isolates the new write's entries from the entry
            // the upload may not yet have cleared.
            const long long before = c.waiting(store::ReadOutboxes(station.goods, station.sales));
            c.leaveOneWaiting(till);
            written = c.waiting(store::ReadOutboxes(station.goods, station.sales)) - before;
        } catch (...) {
            stationFailed = std::current_exception();
        }
    });
    store::PgConnection pg(server_);
    int sent = -1;
    std::string failure;
    try {
        sent = c.upload(sync, pg);
    } catch (const std::exception& e) {
        failure = e.what();
    }
    station.join();
    // Any failure in the station thread is raised here, after the join, so it fails the test with
    // its own message.
    if (stationFailed)
        std::rethrow_exception(stationFailed);
    EXPECT_EQ(failure, "");
    EXPECT_EQ(sent, 1);
    EXPECT_GT(written, 0);
    // Exactly the concurrent write's entries remain. A lower count would mean the upload cleared
    // entries it never sent.
    EXPECT_EQ(c.waiting(store::ReadOutboxes(sync.goods, sync.sales)), written);
}

INSTANTIATE_TEST_SUITE_P(
    Outboxes, UploadWhileTheStationWrites,
    ::testing::Values(UploadCase{
                          "Sales", "store_tickets",
                          [](StoreTill& till) {
                              // The counter is static, so it is shared by both calls in a run. The
                              // second settle therefore gets a later minute than the first.
                              static int minute = 0;
                              till.Settle(2, At(++minute));
                          },
                          [](data::StationDatabases& dbs, store::PgConnection& pg) {
                              // The installation the till's sync greeted the store as.
                              const store::TillIdentity identity = store::EnsureTillIdentity(
                                  dbs.goods, dbs.sales, dbs.sales.FilePath().parent_path(), "A1");
                              store::MakeSettledEntries(dbs.sales);  // as a round does first
                              // HighestWaiting is read here, before the station's concurrent write
                              // exists. This bounds the upload to the entry made earlier, so later
                              // entries are left waiting.
                              return store::UploadSales(dbs.sales, pg, "A1", identity, 100,
                                                        store::HighestWaiting(dbs.sales).entry)
                                  .sent;
                          },
                          [](const store::Outboxes& o) { return o.salesEntries; }},
                      UploadCase{"Goods", "store_goods",
                                 [](StoreTill& till) {
                                     // The static counter moves on with each call, so the first
                                     // call renames generated article 0 and the second renames
                                     // article 1.
                                     static int n = 0;
                                     Rename(till.Databases().goods, GeneratedGoodsId(n),
                                            "改名" + std::to_string(n));
                                     ++n;
                                 },
                                 [](data::StationDatabases& dbs, store::PgConnection& pg) {
                                     return store::UploadGoods(dbs.goods, pg, "A1", 100).articles;
                                 },
                                 [](const store::Outboxes& o) { return o.goodsEntries; }}),
    [](const auto& info) { return std::string(info.param.name); });

// The cases show the rules: with no limits the server's own settings (0) stay; given limits set
// both timeouts. Once the user's string carries its own options, none of the limits are applied,
// not even statement_timeout, which the user left alone.
TEST_F(SyncLoopTest, ServerSessionLimitsGiveWayToTheUsersOwnOptions) {
    struct Case {
        store::PgSessionLimits limits;
        std::string extra;  // appended to the user's connection string
        std::string lock;
        std::string statement;
    };
    const std::vector<Case> cases = {
        {{}, "", "0", "0"},  // reports and the station: the server's own settings
        {{3s, 30s}, "", "3s", "30s"},
        {{3s, 30s}, " options='-c lock_timeout=7s'", "7s", "0"},
    };
    for (const Case& c : cases) {
        store::PgConnection pg(server_ + c.extra, "test", c.limits);
        EXPECT_EQ(pg.Exec("show lock_timeout").Text(0, 0), c.lock) << c.extra;
        EXPECT_EQ(pg.Exec("show statement_timeout").Text(0, 0), c.statement) << c.extra;
    }
}

TEST_F(SyncLoopTest, AnOpenTransactionOnTheStoresGoodsHoldsUpGoodsButNotSales) {
    StoreTill till(server_, "A1");
    till.SyncNow();
    // The "returning" clause gives Scalar a row to read with Text(0, 0).
    Scalar(
        "insert into store_goods (goods_id, name, unit, price1) values ('S1', '茶', '包', 9) "
        "returning 1");
    // The second sync brings S1 down to the till, so the station has the article to rename.
    till.SyncNow();
    // Someone at the server, in psql, who has not committed yet.
    store::PgConnection someone(server_);
    // The 30-second idle timeout ends this session, and with it the row lock, even if the test
    // fails before the commit below.
    someone.Script(
        "set idle_in_transaction_session_timeout = '30s'; begin; "
        "update store_goods set name = name where goods_id = 'S1'");
    // The station's rename queues a goods entry whose server update needs the row that is locked
    // above.
    Rename(till.Databases().goods, "S1", "绿茶");

    std::vector<std::string> log;
    store::StoreSync sync(till.Dir(), till.Settings(),
                          [&](const std::string& line) { log.push_back(line); });
    std::vector<std::string> tickets;
    // Two rounds show that the blocked goods hold up sales neither the first time nor when
    // retried. For each round, all tickets so far must be on the server within 8 seconds, and the
    // state must stay Online.
    for (int round = 0; round < 2; ++round) {
        tickets.push_back(till.Settle(1, At(round)));
        const auto start = Clock::now();
        sync.Round();
        EXPECT_LT(Clock::now() - start, 8s);
        for (const std::string& t : tickets)
            EXPECT_EQ(Scalar("select count(*) from store_tickets where ticket = $1", {t}), "1");
        EXPECT_EQ(sync.Status().state, store::SyncStatus::State::Online);
        EXPECT_NE(sync.Status().lastError.find("阻塞"), std::string::npos);
    }
    // The matching text reaches the log only once across both rounds, even though lastError
    // carries it after each.
    EXPECT_EQ(
        std::count_if(log.begin(), log.end(),
                      [](const std::string& l) { return l.find("阻塞") != std::string::npos; }),
        1);
    // The server's name for S1 is still the old one, so the goods change waited while the row was
    // locked.
    EXPECT_EQ(Scalar("select name from store_goods where goods_id = 'S1'"), "茶");

    // After the commit, the next round pushes the rename, clears lastError and leaves no sales
    // waiting.
    someone.Script("commit");
    sync.Round();
    EXPECT_EQ(Scalar("select name from store_goods where goods_id = 'S1'"), "绿茶");
    EXPECT_EQ(sync.Status().lastError, "");
    EXPECT_EQ(till.SalesWaiting(), 0);
}

// All cases run in order against one watch. Each Drain reports whether anything since the previous
// Drain touched the two watched paths. Writing or renaming other files in the same folder must not
// count; creating, appending to or moving into a watched path must.
TEST(FolderWatch, WakesForTheWatchedFilesOnly) {
    TempDir dir;
    store::FolderWatch watch({dir.Path() / "LXdata.mdb", dir.Path() / "LXdata.mdb-wal"});
    const auto write = [&](const std::string& name) {
        std::ofstream(dir.Path() / name, std::ios::app) << "x";
    };
    struct Case {
        const char* what;
        std::function<void()> act;
        bool touched;
    };
    const std::vector<Case> cases = {
        {"nothing", [] {}, false},
        {"the status beside", [&] { write("store-sync.status.Ab12Cd"); }, false},
        {"the status renamed",
         [&] {
             std::filesystem::rename(dir.Path() / "store-sync.status.Ab12Cd",
                                     dir.Path() / "store-sync.status");
         },
         false},
        {"the log", [&] { write("pos-sync.log"); }, false},
        {"the file created", [&] { write("LXdata.mdb"); }, true},
        {"its log written", [&] { write("LXdata.mdb-wal"); }, true},
        {"a copy moved in",
         [&] {
             // The Drain after writing the unwatched copy clears anything that write raised, so
             // the expected wake comes from the rename alone.
             write("LXdata.bak");
             watch.Drain();
             std::filesystem::rename(dir.Path() / "LXdata.bak", dir.Path() / "LXdata.mdb");
         },
         true},
    };
    for (const Case& c : cases) {
        c.act();
        EXPECT_EQ(watch.Drain(), c.touched) << c.what;
    }
}

// The pos-sync process is left to settle into idleness. Its context switches over 5 seconds stand
// in for wake-ups and must be fewer than 10. Its status file must still have been written within
// the last 6 seconds, and a new sale must then reach the server within 2 seconds.
TEST_F(SyncLoopTest, AnIdlePosSyncSleepsAndAFreshSaleStillGoesUpAtOnce) {
    StoreTill till(server_, "A1");
    till.Settle(2, At(1));
    PosSyncProcess sync(till.Dir());
    ASSERT_TRUE(sync.WaitInStep(15s));
    std::this_thread::sleep_for(3s);  // past the look for commits after its own writes
    const long long before = ContextSwitches(sync.Pid());
    std::this_thread::sleep_for(5s);
    const long long wakeUps = ContextSwitches(sync.Pid()) - before;
    // Fewer than 10 switches in 5 seconds rules out polling on a short timer.
    EXPECT_LT(wakeUps, 10) << "wake-ups in 5 s";
    // Still alive to the station: the status is fresh.
    const auto status = store::ReadSyncStatus(till.Dir());
    ASSERT_TRUE(status);
    EXPECT_LT(store::SecondsNow() - status->written, 6.0);

    const std::string ticket = till.Settle(3, At(2));
    // On failure, the process's log is printed beside the message.
    EXPECT_TRUE(OnServerWithin(ticket, 2s)) << ReadFileBytes(till.Dir() / "pos-sync.log");
}

// The sales file as an administrator puts back the copy kept at shut-down:
// the station stopped, the file moved aside, the copy in its place.
void PutBackCopy(const std::filesystem::path& dir, const std::filesystem::path& copy) {
    // The original is renamed aside, not deleted. Its -wal and -shm files are removed so that they
    // are not paired with the copy when the station opens it.
    std::filesystem::rename(dir / "LXdata.mdb", dir / "LXdata.mdb.aside");
    for (const char* log : {"LXdata.mdb-wal", "LXdata.mdb-shm"})
        std::filesystem::remove(dir / log);
    std::filesystem::copy_file(copy, dir / "LXdata.mdb");
}

// A ticket settled by the station opened afresh on the folder.
std::string SettleOnFreshStation(const std::filesystem::path& dir, int minute) {
    // Opens new databases on the folder and installs change recording. It then settles generated
    // articles 0 and 1 (two lines) under the next ticket number that the put-back file holds.
    data::StationDatabases station;
    data::OpenStationDatabases(station, dir);
    store::RecordChangesForStore(station.goods, station.sales);
    TicketNumber number = *LoadNextTicketNumber(station.sales);
    return SettleGeneratedGoods(station, dir, number, {0, 1}, At(minute));
}

TEST_F(SyncLoopTest, ASalesFilePutBackFromItsCopyIsTheOneSent) {
    StoreTill till(server_, "A1");
    std::vector<std::string> log;
    store::StoreSync sync(till.Dir(), till.Settings(),
                          [&](const std::string& line) { log.push_back(line); });
    for (int i = 0; i < 2; ++i)
        till.Settle(1, At(i));
    // This round sends the first two tickets, so the copy taken next holds no waiting sales.
    sync.Round();
    const std::filesystem::path copy = till.Dir() / "LXdata.bak";
    data::BackUpDatabase(till.Databases().sales, copy);
    for (int i = 2; i < 5; ++i)
        till.Settle(1, At(i));  // never sent: the file they are in goes aside
    // The station's sales file is closed before it is moved aside.
    till.Databases().sales.Close();
    PutBackCopy(till.Dir(), copy);
    const std::string ticket = SettleOnFreshStation(till.Dir(), 10);

    // This round must notice that the file was replaced, reopen it, and send the new ticket.
    sync.Round();
    // The put-back file numbers its ticket as the third one of the file set
    // aside, which never went up; the new one has two lines, those one each.
    EXPECT_EQ(
        Scalar("select count(*) from store_lines where till = 'A1' and ticket = $1", {ticket}),
        "2");
    data::StationDatabases now;
    data::OpenStationDatabases(now, till.Dir());
    // A fresh open of the put-back file finds nothing left to send.
    EXPECT_EQ(store::ReadOutboxes(now.goods, now.sales).salesEntries, 0);
    EXPECT_NE(std::find(log.begin(), log.end(), "销售文件已被替换，重新打开"), log.end());
}

// The same put-back, with a running pos-sync process, which must follow the new file without being
// restarted and send its ticket within 3 seconds.
TEST_F(SyncLoopTest, ARunningPosSyncFollowsTheSalesFilePutBack) {
    StoreTill till(server_, "A1");
    till.Settle(1, At(0));
    PosSyncProcess sync(till.Dir());
    ASSERT_TRUE(sync.WaitInStep(15s));
    const std::filesystem::path copy = till.Dir() / "LXdata.bak";
    data::BackUpDatabase(till.Databases().sales, copy);
    till.Databases().sales.Close();
    PutBackCopy(till.Dir(), copy);
    const std::string ticket = SettleOnFreshStation(till.Dir(), 10);
    EXPECT_TRUE(OnServerWithin(ticket, 3s));
}

}  // namespace
}  // namespace pos::test
