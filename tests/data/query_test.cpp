/*
 * Tests the Query cursor over the station's goods and sales databases, and the ticket-number
 * helpers. A query is used as SetSql, then SetParam for each named ":x" placeholder, then Open for
 * a row result or Exec for any other statement. Rows are changed by Append or Edit, then SetField,
 * then Post or Cancel. A Transaction on a database covers every Query opened on that database
 * while it lives, including ones opened inside helper methods. Each test gets a new StationFolder,
 * whose Goods table starts empty.
 */
#include "data/query.h"

#include <gtest/gtest.h>

#include "common/number_text.h"
#include "data/database_error.h"
#include "ticket_core/ticket_number.h"
#include "data/transaction.h"
#include "demo_data.h"
#include "support/station_folder_fixture.h"

namespace pos::data {
namespace {

using test::StationFolder;

class QueryTest : public ::testing::Test {
protected:
    // Opens a one-row result only to get a writable Goods cursor to append to; the appended row is
    // stored on Post.
    void AddGoods(const std::string& id, const std::string& price) {
        Query q(folder.Goods());
        q.SetSql("select top 1 * from Goods");
        q.Open();
        q.Append();
        q.SetField("GoodsID", id);
        q.SetField("GdsName", "品" + id);
        q.SetField("Price1", price);
        q.Post();
    }
    // Counts through a new query, so the result reflects what is stored and not what another
    // cursor holds.
    int CountGoods() {
        Query q(folder.Goods());
        q.SetSql("select * from Goods");
        q.Open();
        return q.RecordCount();
    }
    StationFolder folder;
};

TEST_F(QueryTest, BrowsesFirstNextPriorWithEofAndBof) {
    for (const char* id : {"1", "2", "3"})
        AddGoods(id, "1");
    Query q(folder.Goods());
    q.SetSql("select * from goods order by GoodsID desc");
    q.Open();
    EXPECT_EQ(q.RecordCount(), 3);
    EXPECT_TRUE(q.Bof());
    EXPECT_FALSE(q.Eof());
    std::string seen;
    // Next past the last row sets Eof; the loop reads each of the three rows once, in the
    // descending order, giving "321".
    for (; !q.Eof(); q.Next())
        seen += q.FieldByName("GoodsID").AsText();
    EXPECT_EQ(seen, "321");
    EXPECT_EQ(q.FieldByName("GoodsID").AsText(), "1");  // Eof stays on the last row
    q.Prior();
    EXPECT_EQ(q.FieldByName("GoodsID").AsText(), "2");
    // From row 2 the first Prior reaches row 1, and the second one cannot move further, so it sets
    // Bof and stays on row 1.
    q.Prior();
    q.Prior();
    EXPECT_TRUE(q.Bof());
    EXPECT_EQ(q.RecNo(), 1);
    // RecNo and MoveTo count from 1, so row 3 of the descending result is "1". The lowercase name
    // shows that field lookup ignores case.
    q.MoveTo(3);
    EXPECT_EQ(q.FieldByName("goodsid").AsText(), "1");
}

TEST_F(QueryTest, AnEmptyResultGivesNullFieldsAndAnUnknownFieldThrows) {
    Query q(folder.Goods());
    q.SetSql("select * from goods where goodsid=:x");
    q.SetParam("x", "none");
    q.Open();
    EXPECT_EQ(q.RecordCount(), 0);
    EXPECT_TRUE(q.Eof());
    // With no current row every field reads as null, and a null read as money gives a default
    // Money.
    EXPECT_TRUE(q.FieldByName("GdsName").IsNull());
    EXPECT_EQ(q.FieldByName("Price1").AsMoney(), Money());
    // A name that matches no column throws even when there are no rows.
    EXPECT_THROW(q.FieldByName("NoSuchField"), DatabaseError);
}

TEST_F(QueryTest, WritesConvertToTheColumnKinds) {
    Query q(folder.Sales());
    q.SetSql("select top 1 * from tick");
    q.Open();
    q.Append();
    q.SetField("发票编号", "0000000000001");
    q.SetField("序号", 1);
    // The currency sign is accepted, and 12.50 is stored as 125000 units, so one unit is a
    // ten-thousandth. Reading it back as text drops the trailing zero and gives "12.5".
    q.SetField("单价", "￥12.50");
    q.SetField("数量", "1.234");
    q.SetField("金额", "15.43");
    // An empty text stores null rather than zero.
    q.SetField("利润", "");
    q.Post();
    // Read back through a fresh query: the stored values are what the texts denote.
    Query r(folder.Sales());
    r.SetSql("select * from tick where 发票编号=:x");
    r.SetParam("x", "0000000000001");
    r.Open();
    ASSERT_EQ(r.RecordCount(), 1);
    EXPECT_EQ(r.FieldByName("序号").AsText(), "1");
    EXPECT_EQ(r.FieldByName("单价").AsMoney().Units(), 125000);
    EXPECT_EQ(std::get<Money>(r.FieldByName("单价").Raw()).Units(), 125000);
    EXPECT_DOUBLE_EQ(r.FieldByName("数量").AsFloat(), 1.234);
    EXPECT_TRUE(r.FieldByName("利润").IsNull());
    EXPECT_EQ(r.FieldByName("单价").AsText(), "12.5");
}

TEST_F(QueryTest, ATextThatIsNotANumberFailsAtTheAssignmentAndStoresNothing) {
    Query q(folder.Goods());
    q.SetSql("select top 1 * from Goods");
    q.Open();
    q.Append();
    q.SetField("GoodsID", "X1");
    // The text is rejected when it is assigned, so Post is never reached. Cancel then drops the
    // appended row, which leaves the table empty.
    EXPECT_THROW(q.SetField("Price", "abc"), ConversionError);
    q.Cancel();
    EXPECT_EQ(CountGoods(), 0);
}

TEST_F(QueryTest, EditPostAndDeleteTheCurrentRow) {
    for (const char* id : {"1", "2", "3"})
        AddGoods(id, "1");
    Query q(folder.Goods());
    q.SetSql("select * from Goods where GoodsID=:x");
    q.SetParam("x", "2");
    q.Open();
    q.Edit();
    q.SetField("Price1", "9.99");
    q.Post();
    // After Post the cursor keeps the edited row, so it reads the new value without a reopen.
    EXPECT_EQ(q.FieldByName("Price1").AsMoney(), ToMoney("9.99"));

    q.SetSql("select * from maintick");  // parameters survive a new text, as named values
    q.SetSql("select * from goods order by GoodsID");
    q.Open();
    // Ordered by GoodsID the rows are 1, 2 and 3, so Next lands on the edited row 2.
    q.Next();
    EXPECT_EQ(q.FieldByName("Price1").AsMoney(), ToMoney("9.99"));
    // Delete removes the row from both the result and the table, and the cursor moves on to the
    // following row, "3".
    q.Delete();
    EXPECT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.FieldByName("GoodsID").AsText(), "3");
    EXPECT_EQ(CountGoods(), 2);
}

TEST_F(QueryTest, AJoinResultCannotBeEdited) {
    Query q(folder.Sales());
    q.SetSql("select a.*,b.* from maintick as a left join tick as b on (a.发票编号=b.发票编号)");
    q.Open();
    // Append needs a result drawn from a single table.
    EXPECT_THROW(q.Append(), DatabaseError);
}

TEST_F(QueryTest, BadSqlIsADatabaseErrorWithTheEnginesText) {
    Query q(folder.Goods());
    q.SetSql("select * from NoSuchTable");
    try {
        q.Open();
        FAIL();
    } catch (const DatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("no such table"), std::string::npos);
    }
    // A failed Open leaves the query closed.
    EXPECT_FALSE(q.IsOpen());
    q.SetSql("delete from Goods");
    EXPECT_THROW(q.Open(), DatabaseError);  // not a query
}

TEST_F(QueryTest, TransactionsCommitOrLeaveNothing) {
    {
        // A Transaction destroyed without Commit undoes every write made on that database during
        // its life.
        Transaction t(folder.Goods());
        AddGoods("A", "1");
        AddGoods("B", "1");
        // no commit: a failure between the steps
    }
    EXPECT_EQ(CountGoods(), 0);
    try {
        Transaction t(folder.Goods());
        AddGoods("A", "1");
        {
            // Committing a nested transaction ends only its own level. The outer level still
            // decides, so when the outer one is abandoned, B is undone along with A.
            Transaction inner(folder.Goods());
            AddGoods("B", "1");
            inner.Commit();
        }
        throw std::runtime_error("fails after the inner part");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(CountGoods(), 0);
    {
        Transaction t(folder.Goods());
        AddGoods("A", "1");
        {
            // An inner level abandoned alone undoes only B, and the outer Commit keeps A, which
            // gives a count of 1.
            Transaction inner(folder.Goods());
            AddGoods("B", "1");
        }  // the inner part is undone alone
        t.Commit();
    }
    EXPECT_EQ(CountGoods(), 1);
    EXPECT_EQ(folder.Goods().TransactionDepth(), 0);
}

TEST_F(QueryTest, AFailedSelectIntoLeavesNoHalfTable) {
    AddGoods("A", "1");
    Query q(folder.Goods());
    q.SetSql("select top 1 * into TempGoods from Goods");
    q.Exec();
    // select into creates its table, so running the same text a second time fails.
    EXPECT_THROW(q.Exec(), DatabaseError);  // exists already
    q.SetSql("select * into Copy from NoSuchTable");
    EXPECT_THROW(q.Exec(), DatabaseError);
    // A select into that fails leaves no table behind.
    EXPECT_FALSE(folder.Goods().TableExists("Copy"));
}

TEST(TicketNumber, IsThePrefixAndThirteenDigits) {
    // The counter is zero-padded to 13 digits and placed after the prefix.
    EXPECT_EQ(FormatTicketNumber("A", 1234), "A0000000001234");
    EXPECT_EQ(FormatTicketNumber("", 1), "0000000000001");
}

TEST(TicketNumber, LoadsCounterPlusOneAndSavesIt) {
    StationFolder folder;
    // A new station's counter row yields 1 with an empty prefix.
    auto next = LoadNextTicketNumber(folder.Sales());
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(next->Text(), "0000000000001");
    next->prefix = "A";
    next->counter = 1234;
    // The saved counter is 1234, and the next load adds one to it, giving 1235 behind the saved
    // prefix.
    ASSERT_TRUE(SaveTicketCounter(folder.Sales(), *next));
    EXPECT_EQ(LoadNextTicketNumber(folder.Sales())->Text(), "A0000000001235");
}

TEST(TicketNumber, AnEmptyCounterTableIsReported) {
    StationFolder folder;
    Query q(folder.Sales());
    q.SetSql("delete from Ticknum");
    q.Exec();
    EXPECT_FALSE(LoadNextTicketNumber(folder.Sales()).has_value());
    // With no counter row, loading gives no value and saving reports false.
    EXPECT_FALSE(SaveTicketCounter(folder.Sales(), {"", 5}));
}

}  // namespace
}  // namespace pos::data

namespace pos::data {
namespace {

TEST(OnDemandQuery, ReadsRowsAsTheCursorMovesAndGivesTheSameResult) {
    test::StationFolder folder;
    tools::GenerateSales(folder.Sales(), DateTime::FromCivil(2026, 1, 1), 10, 100, 50);
    Query eager(folder.Sales());
    eager.SetSql("select * from maintick order by 发票编号 Desc");
    eager.Open();
    Query lazy(folder.Sales());
    // Fetch-on-demand must be set before Open.
    lazy.SetFetchOnDemand(true);
    lazy.SetSql("select * from maintick order by 发票编号 Desc");
    lazy.Open();
    EXPECT_FALSE(lazy.IsEmpty());
    // Only part of the rows is read at Open. The rest is fetched as the cursor moves on, and the
    // final RecordCount reaches the full 1000.
    EXPECT_LT(lazy.FetchedCount(), 100);  // opening read only the first rows
    std::vector<std::string> a, b;
    for (; !eager.Eof(); eager.Next())
        a.push_back(eager.FieldByName("发票编号").AsText());
    for (; !lazy.Eof(); lazy.Next())
        b.push_back(lazy.FieldByName("发票编号").AsText());
    EXPECT_EQ(a, b);
    EXPECT_EQ(lazy.RecordCount(), 1000);
}

TEST(OnDemandQuery, RowsCanBeDeletedAndWrittenWhileTheRestIsUnread) {
    test::StationFolder folder;
    tools::GenerateSales(folder.Sales(), DateTime::FromCivil(2026, 1, 1), 2, 100, 50);
    Query list(folder.Sales());
    list.SetFetchOnDemand(true);
    list.SetSql("select * from maintick order by 发票编号 Desc");
    list.Open();
    std::string first = list.FieldByName("发票编号").AsText();
    {
        Transaction t(folder.Sales());
        Query lines(folder.Sales());
        lines.SetSql("delete from tick where 发票编号=:x");
        lines.SetParam("x", first);
        lines.Exec();
        // Deleting the current row works while later rows are still unread; the cursor moves to
        // the next ticket.
        list.Delete();
        t.Commit();
    }
    EXPECT_NE(list.FieldByName("发票编号").AsText(), first);
    // Counts the current row first, then each row that Next reaches before Eof: 200 generated,
    // minus the one deleted, gives 199.
    int seen = 1;
    while (list.Next(), !list.Eof())
        ++seen;
    EXPECT_EQ(seen, 199);
    Query check(folder.Sales());
    // A like pattern without wildcards matches only the exact text, so a count of 0 shows the
    // header row is gone.
    check.SetSql("select * from maintick where 发票编号 like :x");
    check.SetParam("x", first);
    check.Open();
    EXPECT_EQ(check.RecordCount(), 0);
}

}  // namespace
}  // namespace pos::data
