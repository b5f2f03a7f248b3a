/*
 * Tests the round trip between tills and a real PostgreSQL store server. Each test gets a store
 * server of its own, and StoreTill stands in for a till with local sales and goods databases.
 * Settle records a ticket and returns its number, SyncNow runs one sync round, and Scalar reads a
 * single value back from the server. The tests cover exactly-once upload of sales, deletions
 * voiding the store's copy, ticket numbers that repeat across tills, goods moving in both
 * directions with conflicts kept, and store reports equal to the sum of the tills' reports.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "app/sales_purge.h"
#include "backoffice/reports.h"
#include "backoffice/store_reports.h"
#include "data/query.h"
#include "data/ticket_deletion.h"
#include "store/pg_connection.h"
#include "store/store_transfer.h"
#include "store/till_store_tables.h"
#include "support/store_till.h"
#include "support/throwaway_postgres.h"

namespace pos::test {
namespace {

// Builds a time on day d of March 2026, by default at 10:00.
DateTime Day(int d, int hour = 10) {
    return DateTime::FromCivil(2026, 3, d, hour, 0, 0);
}

class StoreSyncTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Each test gets its own server, named from the first 50 characters of the test's name.
        server_ = pos::test::CreateStoreServer(std::string(info->name()).substr(0, 50));
    }

    // Each call opens a new connection to the test's server.
    store::PgConnection Pg() { return store::PgConnection(server_); }

    // Returns the first column of the first row as text, so a count compares as a string such as
    // "5".
    std::string Scalar(const std::string& sql, const store::PgParams& params = {}) {
        store::PgConnection pg = Pg();
        return pg.Exec(sql, params).Text(0, 0);
    }

    std::string server_;
};

TEST_F(StoreSyncTest, SettledTicketsReachTheServerOnceWithTheirLinesAndAmounts) {
    StoreTill till(server_, "A1");
    // Line counts cycle 1, 2, 3, 1, 2, which gives the 9 lines expected on the server.
    for (int i = 0; i < 5; ++i)
        till.Settle(i % 3 + 1, Day(1, 9 + i));
    EXPECT_EQ(till.SalesWaiting(), 5);  // one entry a settlement, its lines inside
    till.SyncNow();
    EXPECT_EQ(till.SalesWaiting(), 0);
    EXPECT_EQ(Scalar("select count(*) from store_tickets where till = 'A1'"), "5");
    EXPECT_EQ(Scalar("select count(*) from store_lines where till = 'A1'"), "9");
    const SalesFigures own = till.Daily(Day(1, 0));
    store::PgConnection pg = Pg();
    // The store's daily report for the day must match the till's own report field by field.
    const SalesFigures store = StoreDailyReport(pg, Day(1, 0));
    EXPECT_EQ(store.SalesText(), own.SalesText());
    EXPECT_EQ(store.QuantityText(), own.QuantityText());
    EXPECT_EQ(store.ProfitText(), own.ProfitText());
}

TEST_F(StoreSyncTest, ABatchSentAgainAfterTheServerCommittedCountsOnce) {
    StoreTill till(server_, "A1");
    till.Settle(2, Day(1));
    till.Settle(3, Day(1, 11));
    // As if pos-sync died after the server's commit, before emptying the outbox.
    data::ExecuteScript(till.Databases().sales.Handle(),
                        "create table kept as select * from store_outbox");
    till.SyncNow();
    data::ExecuteScript(till.Databases().sales.Handle(),
                        "insert into store_outbox select * from kept");
    // A fresh ticket joins the resent batch, so the server must count 2 + 1 = 3 tickets and 2 + 3
    // + 1 = 6 lines, with no duplicates.
    till.Settle(1, Day(1, 12));
    till.SyncNow();
    EXPECT_EQ(Scalar("select count(*) from store_tickets"), "3");
    EXPECT_EQ(Scalar("select count(*) from store_lines"), "6");
    EXPECT_EQ(till.SalesWaiting(), 0);
}

// A deletion at the till voids the store's copy, which stays with its lines;
// the store's reports leave it out.
TEST_F(StoreSyncTest, DeletionsAtTheTillVoidTheStoresCopyButTheShutDownPurgeStaysOnTheTill) {
    StoreTill till(server_, "A1");
    std::vector<std::string> numbers;
    // One 2-line ticket on each of days 1 to 4.
    for (int d = 1; d <= 4; ++d)
        numbers.push_back(till.Settle(2, Day(d)));
    till.SyncNow();
    data::Connection& sales = till.Databases().sales;
    // The ticket browser's deletion of one ticket, and a range from the back office.
    data::DeleteSettledTickets(sales, "select * from maintick where 发票编号=:x",
                               "delete from maintick where 发票编号=:x", {{"x", numbers[0]}});
    // The range deletion covers all of day 2 and removes its one ticket.
    ASSERT_EQ(DeleteSalesOfSpan(sales, Day(2, 0), Day(2, 23)).tickets, 1);
    till.SyncNow();
    EXPECT_EQ(Scalar("select string_agg(ticket, ',' order by ticket) from store_tickets where "
                     "voided_at is null"),
              numbers[2] + "," + numbers[3]);
    EXPECT_EQ(Scalar("select string_agg(ticket, ',' order by ticket) from store_tickets where "
                     "voided_at is not null"),
              numbers[0] + "," + numbers[1]);
    // Voided tickets keep their lines on the server: 4 tickets × 2 lines = 8.
    EXPECT_EQ(Scalar("select count(*) from store_lines"), "8");
    store::PgConnection pg(server_);
    for (int d = 1; d <= 4; ++d)
        EXPECT_EQ(till.Daily(Day(d)).SalesText(), StoreDailyReport(pg, Day(d)).SalesText()) << d;
    // Day 1's only ticket is voided, so the store finds no sales that day.
    EXPECT_FALSE(StoreDailyReport(pg, Day(1)).found);

    // Recording stops before the purge, so the 2 purged tickets queue nothing and stay live on the
    // server after the next round.
    store::StopRecordingSales(sales);
    EXPECT_EQ(PurgeOldSales(sales, 0, Day(28)), 2);
    EXPECT_EQ(till.SalesWaiting(), 0);
    till.SyncNow();
    EXPECT_EQ(Scalar("select count(*) from store_tickets where voided_at is null"), "2");
}

// A settlement waits as a note of its number, made an entry later. A ticket
// deleted, or purged at shut-down, before that must still reach the store as
// it was settled, and the deletion after it.
TEST_F(StoreSyncTest, ATicketDeletedOrPurgedBeforeItWasSentReachesTheStoreAsSettled) {
    StoreTill till(server_, "A1");
    const std::string old = till.Settle(1, Day(1));
    const std::string deleted = till.Settle(3, Day(20, 9));
    const std::string kept = till.Settle(2, Day(20, 10));
    EXPECT_EQ(till.SalesWaiting(), 3);
    data::Connection& sales = till.Databases().sales;
    data::DeleteSettledTickets(sales, "select * from maintick where 发票编号=:x",
                               "delete from maintick where 发票编号=:x", {{"x", deleted}});
    store::StopRecordingSales(sales);
    // Three tickets were still waiting as notes when one was deleted and one was purged.
    EXPECT_EQ(PurgeOldSales(sales, 10, Day(25)), 1);  // the old one
    till.SyncNow();
    EXPECT_EQ(Scalar("select string_agg(ticket, ',' order by ticket) from store_tickets where "
                     "voided_at is null"),
              old + "," + kept);
    // The deleted ticket arrives voided but with all 3 of its lines.
    EXPECT_EQ(Scalar("select string_agg(ticket || ':' || (select count(*) from store_lines l "
                     "where l.ticket = t.ticket), ',') from store_tickets t where voided_at is "
                     "not null"),
              deleted + ":3");
    // The deletion itself is recorded on the server under the ticket's number.
    EXPECT_EQ(Scalar("select string_agg(ticket, ',') from store_ticket_deletions"), deleted);
    EXPECT_EQ(till.SalesWaiting(), 0);
}

TEST_F(StoreSyncTest, TillsWithTheSameTicketNumbersStayApartOnTheServer) {
    StoreTill a(server_, "A1");
    StoreTill b(server_, "B2");
    const std::string first = a.Settle(1, Day(1));
    // Both tills hand out the same first number, so the server can keep them apart only by till.
    ASSERT_EQ(b.Settle(2, Day(1)), first);
    a.SyncNow();
    b.SyncNow();
    EXPECT_EQ(
        Scalar("select string_agg(till || ':' || ticket, ',' order by till) from store_tickets"),
        "A1:" + first + ",B2:" + first);
    EXPECT_EQ(Scalar("select count(*) from store_lines where till = 'B2'"), "2");
}

// Goods rows of a till, as text, ordered, for comparing files.
std::string GoodsOf(data::Connection& goods, const std::string& id) {
    // Returns "none" when the till has no such goods. Otherwise it joins the id, name, unit and
    // price (two decimals) with "|", followed by each barcode from GoodsIDList.
    data::Query q(goods);
    q.SetSql("select * from Goods where GoodsID=:x");
    q.SetParam("x", id);
    q.Open();
    if (q.IsEmpty())
        return "none";
    std::string text = q.FieldByName("GoodsID").AsText() + "|" + q.FieldByName("GdsName").AsText() +
                       "|" + q.FieldByName("Unit").AsText() + "|" +
                       q.FieldByName("Price1").AsMoney().Format00();
    data::Query b(goods);
    b.SetSql("select * from GoodsIDList where GoodsID=:x");
    b.SetParam("x", id);
    b.Open();
    for (b.First(); !b.Eof(); b.Next())
        text += "|" + b.FieldByName("GoodsBarID").AsText();
    return text;
}

TEST_F(StoreSyncTest, GoodsChangedOnTheServerReachEveryTillAndDeletionsToo) {
    StoreTill a(server_, "A1", 0);
    StoreTill b(server_, "B2", 0);
    a.SyncNow();  // creates the store's tables
    {
        store::PgConnection pg = Pg();
        // S1 gets one extra barcode, while S2 has none, so its text ends at the price.
        pg.Script(
            "insert into store_goods (goods_id, code, name, unit, price, price1) values "
            "('S1', '6900000000011', '矿泉水', '瓶', 1.2, 2.5), "
            "('S2', '6900000000028', '面包', '个', 3, 4.75);"
            "insert into store_barcodes (goods_id, barcode, type) values ('S1', '6911111111111', "
            "0);");
    }
    a.SyncNow();
    b.SyncNow();
    for (StoreTill* till : {&a, &b}) {
        // A price1 of 2.5 on the server shows as 2.50 at each till.
        EXPECT_EQ(GoodsOf(till->Databases().goods, "S1"), "S1|矿泉水|瓶|2.50|6911111111111");
        EXPECT_EQ(GoodsOf(till->Databases().goods, "S2"), "S2|面包|个|4.75");
    }
    {
        store::PgConnection pg = Pg();
        pg.Script(
            "update store_goods set price1 = 2.8 where goods_id = 'S1';"
            "delete from store_goods where goods_id = 'S2';");
    }
    a.SyncNow();
    b.SyncNow();
    for (StoreTill* till : {&a, &b}) {
        EXPECT_EQ(GoodsOf(till->Databases().goods, "S1"), "S1|矿泉水|瓶|2.80|6911111111111");
        EXPECT_EQ(GoodsOf(till->Databases().goods, "S2"), "none");
    }
}

// Changes the name straight in the till's goods database, as a local edit would.
void SetName(data::Connection& goods, const std::string& id, const std::string& name) {
    data::Query q(goods);
    q.SetSql("update Goods set GdsName=:n where GoodsID=:x");
    q.SetParam("n", name);
    q.SetParam("x", id);
    q.Exec();
}

TEST_F(StoreSyncTest, AnEditAtOneTillReachesTheOthersAndAConflictKeepsTheVersionItReplaced) {
    StoreTill a(server_, "A1", 0);
    StoreTill b(server_, "B2", 0);
    a.SyncNow();
    {
        store::PgConnection pg = Pg();
        pg.Script(
            "insert into store_goods (goods_id, name, unit, price1) values ('S1', '茶', '包', 9)");
    }
    a.SyncNow();
    b.SyncNow();

    SetName(a.Databases().goods, "S1", "绿茶");
    a.SyncNow();
    b.SyncNow();
    EXPECT_EQ(GoodsOf(b.Databases().goods, "S1"), "S1|绿茶|包|9.00");
    // No conflict is logged when B had already seen A's edit.
    EXPECT_EQ(Scalar("select count(*) from store_goods_conflicts"), "0");

    // B edits before it has seen A's next edit: B is the last writer, and A's
    // version is kept, not lost.
    SetName(a.Databases().goods, "S1", "红茶");
    a.SyncNow();
    SetName(b.Databases().goods, "S1", "花茶");
    store::PgConnection pg = Pg();
    // Uploading directly shows that B's edit replaces a version B never saw, which is one
    // conflict, before B's normal round runs.
    ASSERT_EQ(store::UploadGoods(b.Databases().goods, pg, "B2", 100).conflicts, 1);
    b.SyncNow();
    a.SyncNow();
    EXPECT_EQ(GoodsOf(a.Databases().goods, "S1"), "S1|花茶|包|9.00");
    EXPECT_EQ(GoodsOf(b.Databases().goods, "S1"), "S1|花茶|包|9.00");
    // The conflict row keeps A's replaced name and the code of the till whose edit won.
    EXPECT_EQ(
        Scalar("select overwritten->>'name' || '/' || overwritten_by from store_goods_conflicts"),
        "红茶/B2");
}

TEST_F(StoreSyncTest, AnEditStillToGoUpIsNotOverwrittenByTheServersOlderVersion) {
    StoreTill a(server_, "A1", 0);
    a.SyncNow();
    {
        store::PgConnection pg = Pg();
        pg.Script(
            "insert into store_goods (goods_id, name, unit, price1) values ('S1', '茶', '包', 9)");
    }
    a.SyncNow();
    SetName(a.Databases().goods, "S1", "本机改的茶");
    {
        store::PgConnection pg = Pg();
        pg.Script("update store_goods set price1 = 10 where goods_id = 'S1'");
        // Not applied, and its revision not taken as seen: the upload must
        // know it overwrites a change it never saw.
        const long long seen = store::AppliedGoodsRevision(a.Databases().goods);
        // While a local edit waits to go up, the download applies nothing and leaves the applied
        // revision unchanged.
        EXPECT_EQ(store::DownloadGoods(a.Databases().goods, pg, 100), 0);
        EXPECT_EQ(store::AppliedGoodsRevision(a.Databases().goods), seen);
    }
    EXPECT_EQ(GoodsOf(a.Databases().goods, "S1"), "S1|本机改的茶|包|9.00");
    a.SyncNow();
    // After the round, the server holds the till's pending name.
    EXPECT_EQ(Scalar("select name from store_goods where goods_id = 'S1'"), "本机改的茶");
}

TEST_F(StoreSyncTest, GoodsImportedWithPosGoodsAtATillGoUpToTheStore) {
    StoreTill a(server_, "A1", 0);
    StoreTill b(server_, "B2", 0);
    const std::filesystem::path list = a.Dir() / "goods.csv";
    {
        std::ofstream out(list);
        out << "商品编码,条码,品名规格,单位,进价,售价,条码1\n"
               "P1,6900000000103,酱油,瓶,5.00,7.50,6912345678905\n";
    }
    // Imports the CSV into A's folder with the pos-goods program, with its output discarded, so
    // the goods change comes from outside StoreTill.
    const std::string command = std::string(POS_GOODS_EXE) + " import '" + list.string() + "' '" +
                                a.Dir().string() + "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    a.SyncNow();
    b.SyncNow();
    // The server reads price1 back as text with four decimals, so 7.50 compares as "7.5000".
    EXPECT_EQ(Scalar("select name || '/' || price1 from store_goods where goods_id = 'P1'"),
              "酱油/7.5000");
    EXPECT_EQ(GoodsOf(b.Databases().goods, "P1"), "P1|酱油|瓶|7.50|6912345678905");
}

TEST_F(StoreSyncTest, TheStoresReportsAreTheSumsOfTheTillsReports) {
    // Tills A1, B2 and C3 settle 6, 7 and 8 tickets.
    std::vector<std::unique_ptr<StoreTill>> tills;
    for (const char* code : {"A1", "B2", "C3"})
        tills.push_back(std::make_unique<StoreTill>(server_, code));
    for (int t = 0; t < 3; ++t) {
        for (int i = 0; i < 6 + t; ++i)
            tills[t]->Settle(i % 4 + 1, Day(1 + i % 3, 8 + i));
        tills[t]->SyncNow();
    }
    store::PgConnection pg = Pg();
    // Sums the figures, and the result counts as found if any till found sales.
    auto add = [](SalesFigures& sum, const SalesFigures& f) {
        sum.found = sum.found || f.found;
        sum.sales += f.sales;
        sum.quantity += f.quantity;
        sum.profit += f.profit;
    };
    auto expectSame = [](const SalesFigures& store, const SalesFigures& sum, const char* what) {
        EXPECT_EQ(store.SalesText(), sum.SalesText()) << what;
        EXPECT_EQ(store.QuantityText(), sum.QuantityText()) << what;
        EXPECT_EQ(store.ProfitText(), sum.ProfitText()) << what;
    };
    for (int d = 1; d <= 4; ++d) {
        SalesFigures sum;
        for (auto& till : tills)
            add(sum, DailyReport(till->Databases().sales, Day(d, 0)));
        expectSame(StoreDailyReport(pg, Day(d, 0)), sum, "daily");
    }
    SalesFigures month;
    SalesFigures goods;
    for (auto& till : tills) {
        // Month argument 2 is the one holding the March tickets, since the checks below expect
        // month.found and an empty result ("0") for argument 3.
        add(month, MonthlyReport(till->Databases().sales, "2026", 2));
        // The goods report covers days 1 and 2 and compares the same three totals as the other
        // reports.
        add(goods, GoodsSalesReport(till->Databases().sales, "g000000", "", Day(1, 0), Day(2, 23)));
    }
    expectSame(StoreMonthlyReport(pg, "2026", 2), month, "monthly");
    expectSame(StoreGoodsSalesReport(pg, "g000000", "", Day(1, 0), Day(2, 23)), goods, "goods");
    EXPECT_TRUE(month.found);
    EXPECT_EQ(StoreMonthlyReport(pg, "2026", 3).SalesText(), "0");
}

}  // namespace
}  // namespace pos::test
