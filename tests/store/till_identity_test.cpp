// A till of a store whose files go back in time or are copied, a till that
// replaces another, a server of another schema version, and goods edited at
// two tills at once: no sale vanishes, none is mixed with another, and every
// overwrite of a change is kept.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backoffice/reports.h"
#include "backoffice/store_reports.h"
#include "data/database_failure_text.h"
#include "data/ini_file.h"
#include "data/query.h"
#include "data/station_databases.h"
#include "data/station_settings.h"
#include "data/ticket_deletion.h"
#include "ticket_core/ticket_number.h"
#include "demo_data.h"
#include "station_folder.h"
#include "store/pg_connection.h"
#include "store/server_migrations.h"
#include "store/server_schema.h"
#include "store/store_admin.h"
#include "store/store_sync.h"
#include "store/store_transfer.h"
#include "store/till_handshake.h"
#include "store/till_identity.h"
#include "store/till_store_tables.h"
#include "support/station_folder_fixture.h"
#include "support/store_till.h"
#include "support/temp_dir.h"
#include "support/throwaway_postgres.h"

namespace pos::test {
namespace {

namespace fs = std::filesystem;

DateTime Day(int d, int minute = 0) {
    return DateTime::FromCivil(2026, 4, d, 9, 0, 0).AddSeconds(minute * 60);
}

// A station folder as the station opens it at its start, with a sync of its
// own that runs when asked (as pos-sync does, but here, in order).
class Till {
public:
    Till(fs::path dir, std::string server, std::string code)
        : dir_(std::move(dir)), settings_{std::move(server), std::move(code)} {}

    // A folder just made by pos-setup joins the store: goods to sell first.
    static std::unique_ptr<Till> Fresh(const fs::path& dir, const std::string& server,
                                       const std::string& code) {
        auto till = std::make_unique<Till>(dir, server, code);
        tools::CreateStationFolder(dir, tools::StationFolderOptions{});
        JoinStore(dir, server, code);
        data::StationDatabases dbs;
        data::OpenStationDatabases(dbs, dir);
        tools::GenerateGoods(dbs.goods, 20);
        dbs.goods.Close();
        dbs.sales.Close();
        till->Open();
        return till;
    }

    void Open() {
        data::OpenStationDatabases(dbs_, dir_);
        store::RecordChangesForStore(dbs_.goods, dbs_.sales);
        store::EnsureTillIdentity(dbs_.goods, dbs_.sales, dir_, settings_.till);
        store::ContinueNumberingFromMemory(dbs_.goods, dbs_.sales);
        number_ = LoadNextTicketNumber(dbs_.sales);
    }
    void Close(bool stopSync = true) {
        if (stopSync)
            sync_.reset();
        dbs_.goods.Close();
        dbs_.sales.Close();
    }
    void SetCode(const std::string& code) {
        settings_.till = code;
        JoinStore(dir_, settings_.server, code);
        sync_.reset();
    }

    std::string Settle(int lines, DateTime when) {
        std::vector<int> goods;
        for (int i = 0; i < lines; ++i)
            goods.push_back(i);
        return SettleGeneratedGoods(dbs_, dir_, *number_, goods, when);
    }

    // Rounds until nothing waits; false when the store refused this till.
    bool Sync() {
        if (!sync_) {
            sync_ = std::make_unique<store::StoreSync>(
                dir_, settings_, [this](const std::string& line) { log_ += line + "\n"; });
        }
        for (int i = 0; i < 20; ++i) {
            try {
                sync_->Round();
            } catch (const store::StoreError&) {
                if (sync_->Status().state == store::SyncStatus::State::Refused)
                    return false;
                throw;
            }
            if (store::ReadOutboxes(dbs_.goods, dbs_.sales).salesEntries == 0)
                return true;
        }
        throw std::runtime_error("the outbox does not empty");
    }
    store::SyncStatus Status() const { return sync_->Status(); }
    const std::string& Log() const { return log_; }
    long long Waiting() { return store::ReadOutboxes(dbs_.goods, dbs_.sales).salesEntries; }

    std::vector<std::string> Tickets() {
        std::vector<std::string> numbers;
        data::Query q(dbs_.sales);
        q.SetSql("select 发票编号 from maintick order by 发票编号");
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            numbers.push_back(q.FieldAt(0).AsText());
        return numbers;
    }
    SalesFigures Daily(int d) { return DailyReport(dbs_.sales, Day(d)); }
    const fs::path& Dir() const { return dir_; }
    data::StationDatabases& Databases() { return dbs_; }

private:
    fs::path dir_;
    store::StoreSettings settings_;
    data::StationDatabases dbs_;
    std::optional<TicketNumber> number_;
    std::unique_ptr<store::StoreSync> sync_;
    std::string log_;
};

class TillIdentityTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string full = std::string(info->test_suite_name()) + info->name();
        server_ = CreateStoreServer(std::string(info->name()).substr(0, 30) +
                                    std::to_string(std::hash<std::string>{}(full) % 100000));
    }

    std::string Scalar(const std::string& sql, const store::PgParams& params = {}) {
        store::PgConnection pg(server_);
        return pg.Exec(sql, params).Text(0, 0);
    }
    std::vector<std::string> ServerTickets(const std::string& till) {
        store::PgConnection pg(server_);
        const store::PgResult r = pg.Exec(
            "select ticket from store_tickets where till = $1 and voided_at is null order by "
            "ticket",
            {till});
        std::vector<std::string> numbers;
        for (int i = 0; i < r.Rows(); ++i)
            numbers.push_back(r.Text(i, 0));
        return numbers;
    }

    std::string server_;
    TempDir dirs_;
};

long long SalesNumber(data::Connection& sales, const std::string& sql) {
    data::Query q(sales);
    q.SetSql(sql);
    q.Open();
    return q.Eof() || q.FieldAt(0).IsNull() ? 0 : q.FieldAt(0).AsInteger();
}

void ReplaceByCopy(const fs::path& dir, const fs::path& copy) {
    for (const char* suffix : {"", "-wal", "-shm"})
        fs::remove(dir / (std::string("LXdata.mdb") + suffix));
    fs::copy_file(copy, dir / "LXdata.mdb");
}

// The shut-down copy put back: whether pos-sync was stopped for it, as the
// README says, or kept running with the old file open.
class RestoredSalesFile : public TillIdentityTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RestoredSalesFile, LosesNothingMixesNothingAndHealsFromTheStore) {
    const bool syncKeptRunning = GetParam();
    auto till = Till::Fresh(dirs_.Path() / "t1", server_, "T1");
    std::vector<std::string> kept;
    for (int i = 0; i < 5; ++i)
        kept.push_back(till->Settle(1 + i % 3, Day(1, i)));
    ASSERT_TRUE(till->Sync());
    data::BackUpDatabase(till->Databases().sales, till->Dir() / data::kSalesCopyFileName);
    // Deleted after the copy was made: the copy brings it back, the store not.
    data::DeleteSettledTickets(till->Databases().sales, "select * from maintick where 发票编号=:x",
                               "delete from maintick where 发票编号=:x", {{"x", kept[1]}});
    std::vector<std::string> lost;
    for (int i = 5; i < 10; ++i)
        lost.push_back(till->Settle(2, Day(1, i)));
    ASSERT_TRUE(till->Sync());

    // The file is damaged and the copy goes back in its place; the station
    // starts on it and sells before the sync has said a word.
    till->Close(!syncKeptRunning);
    ReplaceByCopy(till->Dir(), till->Dir() / data::kSalesCopyFileName);
    till->Open();
    const std::string newOne = till->Settle(3, Day(1, 20));
    const std::string newTwo = till->Settle(1, Day(1, 21));
    EXPECT_EQ(std::find(lost.begin(), lost.end(), newOne), lost.end())
        << "a number the store already holds was handed out again";
    ASSERT_TRUE(till->Sync());

    const std::vector<std::string> here = till->Tickets();
    EXPECT_EQ(here.size(), 11u);
    EXPECT_EQ(std::find(here.begin(), here.end(), kept[1]), here.end()) << "deleted, yet back";
    EXPECT_NE(till->Log().find("1 张小票已在本机删除过"), std::string::npos) << till->Log();
    EXPECT_EQ(ServerTickets("T1"), here);
    for (const std::string& number : lost)
        EXPECT_NE(std::find(here.begin(), here.end(), number), here.end()) << number;
    EXPECT_EQ(Scalar("select count(*) from store_ticket_conflicts"), "0");
    EXPECT_EQ(Scalar("select count(*) from store_lines where ticket in ($1, $2)", {newOne, newTwo}),
              "4");
    store::PgConnection pg(server_);
    EXPECT_EQ(till->Daily(1).SalesText(), StoreDailyReport(pg, Day(1)).SalesText());
    EXPECT_EQ(till->Status().restored, 5);
    EXPECT_NE(till->Log().find("已从门店服务器恢复 5 张小票"), std::string::npos) << till->Log();
    EXPECT_NE(store::StatusPanelText(till->Status(), till->Status().written)
                  .find("已从门店服务器恢复 5 张小票"),
              std::string::npos);

    // And the next sale after all that: once, under a number of its own.
    const std::string after = till->Settle(1, Day(1, 30));
    ASSERT_TRUE(till->Sync());
    EXPECT_EQ(ServerTickets("T1").size(), 12u);
    EXPECT_EQ(Scalar("select count(*) from store_tickets where ticket = $1", {after}), "1");
}

INSTANTIATE_TEST_SUITE_P(PosSync, RestoredSalesFile, ::testing::Values(false, true),
                         [](const auto& info) {
                             return std::string(info.param ? "KeptRunning" : "Stopped");
                         });

TEST_F(TillIdentityTest, AnEntrySentAgainAfterTheServersCommitCountsOnce) {
    auto till = Till::Fresh(dirs_.Path() / "t1", server_, "T1");
    till->Settle(2, Day(2));
    // As if pos-sync died after the server's commit, before emptying the outbox.
    store::MakeSettledEntries(till->Databases().sales);
    data::ExecuteScript(till->Databases().sales.Handle(),
                        "create table kept as select * from store_outbox");
    ASSERT_EQ(SalesNumber(till->Databases().sales, "select count(*) from kept"), 1);
    ASSERT_TRUE(till->Sync());
    data::ExecuteScript(till->Databases().sales.Handle(),
                        "insert into store_outbox select * from kept; drop table kept");
    ASSERT_TRUE(till->Sync());
    EXPECT_EQ(Scalar("select count(*) from store_tickets"), "1");
    EXPECT_EQ(Scalar("select count(*) from store_lines"), "2");
    EXPECT_EQ(till->Status().restored, 0);
}

// A span deletion writes every line's entry before the heads'. pos-sync may
// send only the first of them (its batch is full) and be stopped; the copy
// put back then has the tickets whole, and so must the store.
TEST_F(TillIdentityTest, ADeletionSentInPartAndUndoneByARestoreLeavesNoTicketShort) {
    auto till = Till::Fresh(dirs_.Path() / "t1", server_, "T1");
    for (int i = 0; i < 3; ++i)
        till->Settle(3, Day(3, i));
    ASSERT_TRUE(till->Sync());
    data::BackUpDatabase(till->Databases().sales, till->Dir() / data::kSalesCopyFileName);
    data::DeleteSettledTickets(
        till->Databases().sales, "select * from maintick where 日期>=:x and 日期<=:y",
        "delete from maintick where 日期>=:x and 日期<=:y", {{"x", Day(3)}, {"y", Day(3, 60)}});
    {
        data::Connection& sales = till->Databases().sales;
        const store::WaitingHigh high = store::HighestWaiting(sales);
        ASSERT_EQ(store::ReadOutboxes(till->Databases().goods, sales).salesEntries, 12);
        store::RememberStoreProgress(till->Databases().goods, high.entry, high.ticket);
        store::PgConnection pg(server_);
        const store::TillIdentity identity =
            store::EnsureTillIdentity(till->Databases().goods, sales, till->Dir(), "T1");
        // Lines of the first two tickets and one of the third: no head yet.
        EXPECT_EQ(store::UploadSales(sales, pg, "T1", identity, 7, high.entry).sent, 7);
    }
    till->Close();
    ReplaceByCopy(till->Dir(), till->Dir() / data::kSalesCopyFileName);
    till->Open();
    ASSERT_TRUE(till->Sync());

    EXPECT_EQ(till->Tickets().size(), 3u);
    EXPECT_EQ(ServerTickets("T1"), till->Tickets());
    EXPECT_EQ(Scalar("select count(*) from store_lines where till = 'T1'"), "9");
    store::PgConnection pg(server_);
    EXPECT_EQ(till->Daily(3).SalesText(), StoreDailyReport(pg, Day(3)).SalesText());

    // Deleted again, whole this time: void in the store, every line kept with it.
    data::DeleteSettledTickets(
        till->Databases().sales, "select * from maintick where 日期>=:x and 日期<=:y",
        "delete from maintick where 日期>=:x and 日期<=:y", {{"x", Day(3)}, {"y", Day(3, 60)}});
    ASSERT_TRUE(till->Sync());
    EXPECT_EQ(Scalar("select count(*) from store_tickets where till = 'T1' and voided_at is null"),
              "0");
    EXPECT_EQ(Scalar("select count(*) from store_tickets where till = 'T1'"), "3");
    EXPECT_EQ(Scalar("select count(*) from store_lines where till = 'T1'"), "9");
    EXPECT_EQ(till->Daily(3).SalesText(), StoreDailyReport(pg, Day(3)).SalesText());
}

// The store knows entries by number and digest: a number handed out again
// after the outbox was emptied would be taken for a new entry of a restored
// file. An outbox made with an autoincrement key is turned into one without,
// its counter kept.
TEST_F(TillIdentityTest, OutboxNumbersNeverComeAgainAndAnOlderOutboxKeepsItsCounter) {
    auto till = Till::Fresh(dirs_.Path() / "t1", server_, "T1");
    till->Settle(2, Day(7));
    till->Settle(1, Day(7, 1));
    ASSERT_TRUE(till->Sync());
    const std::string sent = Scalar("select last_entry from store_installations");
    ASSERT_EQ(sent, "2");
    till->Settle(1, Day(7, 2));
    data::Connection& sales = till->Databases().sales;
    store::MakeSettledEntries(sales);
    EXPECT_EQ(SalesNumber(sales, "select min(id) from store_outbox"), 3);
    ASSERT_TRUE(till->Sync());

    till->Close();
    {
        data::StationDatabases dbs;
        data::OpenStationDatabases(dbs, till->Dir());
        data::ExecuteScript(
            dbs.sales.Handle(),
            "drop table store_outbox; create table store_outbox (id integer primary key "
            "autoincrement, tbl text not null, op text not null, row text not null, at real not "
            "null, lines text); insert into store_outbox (id, tbl, op, row, at) values (3, "
            "'maintick', 'delete', '{}', 0); delete from store_outbox; update sqlite_sequence set "
            "seq = 900 where name = 'store_outbox'; delete from store_sales_state where name = "
            "'entry_floor'");
    }
    till->Open();
    EXPECT_EQ(SalesNumber(till->Databases().sales,
                          "select count(*) from sqlite_master where name = 'store_outbox' and "
                          "lower(sql) like '%autoincrement%'"),
              0);
    till->Settle(1, Day(7, 3));
    store::MakeSettledEntries(till->Databases().sales);
    EXPECT_EQ(SalesNumber(till->Databases().sales, "select max(id) from store_outbox"), 901);
    ASSERT_TRUE(till->Sync());
    EXPECT_EQ(Scalar("select last_entry from store_installations"), "901");
    EXPECT_EQ(ServerTickets("T1"), till->Tickets());
}

TEST_F(TillIdentityTest, ACopiedFolderIsRefusedThenSendsOnlyItsOwnSalesUnderAFreeCode) {
    auto original = Till::Fresh(dirs_.Path() / "t1", server_, "T1");
    for (int i = 0; i < 3; ++i)
        original->Settle(1, Day(3, i));
    ASSERT_TRUE(original->Sync());
    const std::string waiting = original->Settle(2, Day(3, 5));  // not yet sent

    original->Close();
    fs::copy(original->Dir(), dirs_.Path() / "copy", fs::copy_options::recursive);
    original->Open();
    Till copy(dirs_.Path() / "copy", server_, "T1");
    copy.Open();
    const std::string own = copy.Settle(1, Day(3, 10));

    EXPECT_FALSE(copy.Sync());
    EXPECT_EQ(copy.Status().state, store::SyncStatus::State::Refused);
    const std::string panel = store::StatusPanelText(copy.Status(), copy.Status().written);
    EXPECT_NE(panel.find("收银台代码 T1 已被另一台收银机使用"), std::string::npos) << panel;
    EXPECT_NE(store::RefusalAdvice(copy.Status(), "T1").find("pos-store replace-till"),
              std::string::npos);
    EXPECT_EQ(copy.Waiting(), 2);  // kept, every one
    ASSERT_TRUE(original->Sync());
    EXPECT_EQ(ServerTickets("T1").size(), 4u);
    EXPECT_EQ(Scalar("select count(*) from store_tickets where ticket = $1", {own}), "0");

    copy.SetCode("C1");
    ASSERT_TRUE(copy.Sync());
    EXPECT_EQ(ServerTickets("C1"), std::vector<std::string>{own});
    EXPECT_EQ(ServerTickets("T1").size(), 4u);
    EXPECT_EQ(Scalar("select count(*) from store_tickets where ticket = $1", {waiting}), "1");
    EXPECT_EQ(Scalar("select count(*) from store_ticket_conflicts"), "0");
    // Both speak for their codes from now on.
    original->Settle(1, Day(3, 20));
    copy.Settle(1, Day(3, 21));
    ASSERT_TRUE(original->Sync());
    ASSERT_TRUE(copy.Sync());
    EXPECT_EQ(ServerTickets("T1").size(), 5u);
    EXPECT_EQ(ServerTickets("C1").size(), 2u);
}

TEST_F(TillIdentityTest, AReplacementTakesTheCodeOverOnlyWhenHandedItAndGetsTheTicketsBack) {
    auto old = Till::Fresh(dirs_.Path() / "old", server_, "T1");
    for (int i = 0; i < 4; ++i)
        old->Settle(1 + i % 2, Day(4, i));
    ASSERT_TRUE(old->Sync());
    const std::vector<std::string> before = ServerTickets("T1");

    // A new machine set up with the old code sells one ticket before it is
    // handed the code: its number is one the store already holds.
    auto fresh = Till::Fresh(dirs_.Path() / "new", server_, "T1");
    const std::string early = fresh->Settle(1, Day(4, 30));
    ASSERT_EQ(early, before.front());
    EXPECT_FALSE(fresh->Sync());
    EXPECT_EQ(ServerTickets("T1"), before);

    store::PgConnection pg(server_);
    ASSERT_TRUE(store::ReplaceTill(pg, "T1"));
    EXPECT_FALSE(store::ReplaceTill(pg, "ZZ"));
    ASSERT_TRUE(fresh->Sync());
    // Its early ticket is another sale under a number the store holds: kept
    // aside and counted, never written over the store's.
    EXPECT_EQ(fresh->Status().setAside, 1);
    EXPECT_EQ(Scalar("select ticket from store_ticket_conflicts"), early);
    EXPECT_EQ(ServerTickets("T1"), before);
    // The other three came back; the next number comes after them all.
    EXPECT_EQ(fresh->Tickets(), before);
    const std::string next = fresh->Settle(1, Day(4, 40));
    EXPECT_GT(next, before.back());
    ASSERT_TRUE(fresh->Sync());
    EXPECT_EQ(ServerTickets("T1").size(), 5u);

    // The old installation is turned away from then on.
    old->Settle(1, Day(4, 50));
    EXPECT_FALSE(old->Sync());
    EXPECT_NE(old->Status().problem.find("接替"), std::string::npos) << old->Status().problem;

    const std::vector<store::TillRow> rows = store::ListTills(pg);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].state, "在用");
    EXPECT_EQ(rows[0].tickets, 5);
    EXPECT_EQ(rows[0].setAside, 1);
    EXPECT_EQ(rows[1].state, "已被接替");
    EXPECT_GE(rows[1].refusals, 1);
    EXPECT_EQ(rows[1].waiting, 1);
}

TEST_F(TillIdentityTest, ATillSellsOnAndSaysSoWhenTheServersSchemaIsNotItsOwn) {
    struct Case {
        const char* sql;
        const char* says;
        std::optional<int> version;  // as the till left it
    };
    const Case cases[] = {
        {"drop table store_schema", "pos-store init", std::nullopt},
        {"update store_schema set version = 1", "pos-store init", 1},
        {"update store_schema set version = 99", "门店服务器的版本比本机新，请升级本机程序", 99},
    };
    for (const Case& c : cases) {
        const std::string server =
            CreateStoreServer(std::string("schema") + std::to_string(&c - cases));
        store::PgConnection(server).Script(c.sql);
        auto fresh = Till::Fresh(dirs_.Path() / ("s" + std::to_string(&c - cases)), server, "T1");
        fresh->Settle(1, Day(5));
        EXPECT_FALSE(fresh->Sync()) << c.sql;
        EXPECT_NE(fresh->Status().problem.find(c.says), std::string::npos)
            << c.sql << ": " << fresh->Status().problem;
        EXPECT_EQ(fresh->Waiting(), 1) << c.sql;
        // A till never makes or changes the store's schema.
        store::PgConnection pg(server);
        EXPECT_EQ(store::ServerSchemaVersion(pg), c.version) << c.sql;
    }
}

TEST_F(TillIdentityTest, AServerOfTheFirstVersionIsUpgradedWithItsTicketsAndItsTillsGoOn) {
    const std::string server = SharedPostgres().CreateDatabase("version1");
    {
        store::PgConnection pg(server);
        pg.Script(std::string("create table store_schema (version integer not null);") +
                  store::kServerMigration1 + "; insert into store_schema values (1);");
        pg.Script(
            "select store_apply_sales('T1', '[{\"id\": 1, \"tbl\": \"ticket\", \"op\": "
            "\"insert\", \"row\": [\"X0000000000001\", 125000, 200000, 75000, "
            "\"2026-04-06 09:00:00\", null, null, null], \"lines\": [[\"X0000000000001\", \"1\", "
            "\"G1\", \"茶\", \"包\", 125000, 1, 125000, 20000]]}]')");
    }
    store::PgConnection pg(server);
    const store::Migration m = store::MigrateServer(pg);
    EXPECT_EQ(m.from, 1);
    EXPECT_EQ(m.to, store::kServerSchemaVersion);
    EXPECT_EQ(store::MigrateServer(pg).from, store::kServerSchemaVersion);  // nothing to do
    EXPECT_EQ(pg.Exec("select count(*) from store_lines").Text(0, 0), "1");
    auto till = Till::Fresh(dirs_.Path() / "t1", server, "T1");
    till->Settle(2, Day(6));
    ASSERT_TRUE(till->Sync());
    EXPECT_EQ(pg.Exec("select count(*) from store_tickets where till = 'T1'").Text(0, 0), "2");
    EXPECT_EQ(
        pg.Exec("select due::text from store_tickets where ticket = 'X0000000000001'").Text(0, 0),
        "12.5000");

    // A till of the first version connects and makes its schema again, marked
    // version 1: the new till says what to do, and init takes it back up.
    pg.Script(std::string(store::kServerMigration1) +
              "; delete from store_schema; insert into store_schema values (1);");
    till->Settle(1, Day(6, 5));
    till->Close();  // pos-sync started again: it looks at the version as it connects
    till->Open();
    EXPECT_FALSE(till->Sync());
    EXPECT_NE(till->Status().problem.find("pos-store init"), std::string::npos);
    EXPECT_EQ(store::MigrateServer(pg).from, 1);
    ASSERT_TRUE(till->Sync());
    EXPECT_EQ(pg.Exec("select count(*) from store_tickets where till = 'T1'").Text(0, 0), "3");
}

TEST_F(TillIdentityTest, AGoodsEditThatOverwritesAnotherTillsUnseenChangeAlwaysKeepsIt) {
    auto one = Till::Fresh(dirs_.Path() / "t1", server_, "T1");
    auto two = Till::Fresh(dirs_.Path() / "t2", server_, "T2");
    store::PgConnection(server_).Script(
        "insert into store_goods (goods_id, name, unit, price1) values ('S1', '茶', '包', 9)");
    ASSERT_TRUE(one->Sync());
    ASSERT_TRUE(two->Sync());
    auto rename = [](Till& till, const char* name) {
        data::ExecuteScript(
            till.Databases().goods.Handle(),
            std::string("update Goods set GdsName = '") + name + "' where GoodsID = 'S1'");
    };
    rename(*two, "乙改的茶");
    ASSERT_TRUE(two->Sync());
    // Till one edits too, and its download comes before its upload.
    rename(*one, "甲改的茶");
    store::PgConnection pg(server_);
    store::DownloadGoods(one->Databases().goods, pg, 100);
    EXPECT_EQ(store::UploadGoods(one->Databases().goods, pg, "T1", 100).conflicts, 1);
    EXPECT_EQ(Scalar("select overwritten->>'name' || '/' || overwritten_by from "
                     "store_goods_conflicts"),
              "乙改的茶/T1");
    ASSERT_TRUE(one->Sync());
    ASSERT_TRUE(two->Sync());
    EXPECT_EQ(Scalar("select name from store_goods where goods_id = 'S1'"), "甲改的茶");
}

// pos-store as the administrator runs it: its exit codes and what it prints.
TEST_F(TillIdentityTest, PosStoreInitsListsAndHandsOverWithClearExitCodes) {
    const std::string fresh = SharedPostgres().CreateDatabase("posstore");
    auto run = [](const std::string& args, std::string* out = nullptr) {
        const std::string file = ::testing::TempDir() + "/pos-store.out";
        const int status =
            std::system((std::string(POS_STORE_EXE) + " " + args + " > " + file + " 2>&1").c_str());
        if (out != nullptr)
            *out = ReadFileBytes(file);
        return WEXITSTATUS(status);
    };
    std::string out;
    EXPECT_EQ(run("init '" + fresh + "'", &out), 0);
    EXPECT_NE(out.find("已建立门店数据库"), std::string::npos) << out;
    EXPECT_EQ(run("init '" + fresh + "'", &out), 0);
    EXPECT_NE(out.find("不需要升级"), std::string::npos) << out;
    auto till = Till::Fresh(dirs_.Path() / "t1", fresh, "T1");
    till->Settle(1, Day(7));
    ASSERT_TRUE(till->Sync());
    EXPECT_EQ(run("tills '" + fresh + "'", &out), 0);
    EXPECT_NE(out.find("T1\t在用"), std::string::npos) << out;
    EXPECT_EQ(run("replace-till '" + fresh + "' Q9", &out), 3);
    EXPECT_EQ(run("replace-till '" + fresh + "' T1", &out), 0);
    EXPECT_EQ(run("tills", &out), 2);
    EXPECT_EQ(run("replace-till '" + fresh + "' 收银一", &out), 2);
    EXPECT_EQ(run("tills 'host=/nonexistent dbname=x'", &out), 1);
    EXPECT_NE(out.find("连接门店服务器失败"), std::string::npos) << out;
}

}  // namespace
}  // namespace pos::test
