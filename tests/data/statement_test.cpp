// The statement the stores run: what each type is stored as (the forms the
// files of every station hold), what comes back, and a use after a failure.
#include "data/statement.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <stdexcept>
#include <string>

#include "data/connection.h"
#include "data/database_error.h"
#include "data/sqlite_handle.h"
#include "support/station_folder_fixture.h"

namespace pos::data {
namespace {

class StatementTest : public ::testing::Test {
protected:
    StatementTest() {
        ExecuteScript(Sales().Handle(),
                      "create table kinds (k text primary key, m currency, f float, i integer,"
                      " d datetime, b boolean)");
    }
    Connection& Sales() { return folder.Sales(); }

    // typeof() and the text of one stored field, read past the station's code.
    std::string Stored(const std::string& column) {
        auto read = Prepare(Sales().Handle(),
                            "select typeof(" + column + ") || ':' || " + column + " from kinds");
        EXPECT_EQ(sqlite3_step(read.get()), SQLITE_ROW);
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(read.get(), 0));
        return text != nullptr ? text : "null";
    }

    test::StationFolder folder;
};

TEST_F(StatementTest, EachTypeIsStoredInTheFormTheFilesHoldAndReadBackAsItWas) {
    const DateTime at = *DateTime::Parse("2026-12-14 09:30:05");
    Statement insert(Sales(), "insert into kinds values (?1, ?2, ?3, ?4, ?5, ?6)");
    EXPECT_EQ(insert.Bind(1, "可口可乐")
                  .Bind(2, *Money::Parse("12.5"))
                  .Bind(3, 1.25)
                  .Bind(4, 42)
                  .Bind(5, at)
                  .Bind(6, true)
                  .Run(),
              1);

    EXPECT_EQ(Stored("k"), "text:可口可乐");
    EXPECT_EQ(Stored("m"), "integer:125000");  // whole ten-thousandths
    EXPECT_EQ(Stored("f"), "real:1.25");
    EXPECT_EQ(Stored("i"), "integer:42");
    EXPECT_EQ(Stored("d"), "text:2026-12-14 09:30:05");
    EXPECT_EQ(Stored("b"), "integer:1");

    Statement read(Sales(), "select k, m, f, i, d, b from kinds where k = ?1");
    read.Bind(1, std::string("可口可乐"));
    ASSERT_TRUE(read.Step());
    EXPECT_EQ(read.Text(0), "可口可乐");
    EXPECT_EQ(read.MoneyAt(1).Format00(), "12.50");
    EXPECT_EQ(read.Float(2), 1.25);
    EXPECT_EQ(read.Integer(3), 42);
    EXPECT_EQ(read.DateTimeAt(4).StorageText(), "2026-12-14 09:30:05");
    EXPECT_TRUE(read.Flag(5));
    EXPECT_FALSE(read.Step());
}

TEST_F(StatementTest, MoneyStoredInEachFormAColumnCanHoldReadsAsTheSameAmount) {
    struct Case {
        const char* stored;  // an SQL literal
        const char* amount;
    };
    // A money column holds whole ten-thousandths, as an integer or, written
    // by other tools, a real number; a text there would be numeric affinity's
    // real number too.
    for (const Case& c : {Case{"125000", "12.50"}, Case{"125000.0", "12.50"},
                          Case{"'125000'", "12.50"}, Case{"null", "0.00"}}) {
        ExecuteScript(Sales().Handle(), std::string("delete from kinds; insert into kinds (k, m) "
                                                    "values ('x', ") +
                                            c.stored + ")");
        Statement read(Sales(), "select m from kinds");
        ASSERT_TRUE(read.Step()) << c.stored;
        EXPECT_EQ(read.MoneyAt(0).Format00(), c.amount) << c.stored;
        EXPECT_EQ(read.IsNull(0), std::string(c.stored) == "null") << c.stored;
    }
}

TEST_F(StatementTest, AFailedRunThrowsAndTheNextUseOfTheSameTextStartsAfresh) {
    const std::string insert = "insert into kinds (k, m) values (?1, ?2)";
    Statement(Sales(), insert).Bind(1, "G1").Bind(2, *Money::Parse("1")).Run();

    // The same key again breaks the primary key: nothing is stored.
    EXPECT_THROW(Statement(Sales(), insert).Bind(1, "G1").Bind(2, *Money::Parse("2")).Run(),
                 DatabaseError);

    // No binding of the failed use is left behind: an unbound ?2 is null.
    Statement(Sales(), insert).Bind(1, "G2").Run();
    Statement read(Sales(), "select k, m from kinds order by k");
    ASSERT_TRUE(read.Step());
    EXPECT_EQ(read.MoneyAt(1).Format00(), "1.00");
    ASSERT_TRUE(read.Step());
    EXPECT_EQ(read.Text(0), "G2");
    EXPECT_TRUE(read.IsNull(1));
    EXPECT_FALSE(read.Step());
}

TEST_F(StatementTest, ASecondUseOfATextWhileOneIsOpenIsRefusedAndFreeOnceItEnds) {
    const std::string text = "select k from kinds";
    {
        Statement outer(Sales(), text);
        EXPECT_THROW(Statement(Sales(), text), std::logic_error);
    }
    Statement again(Sales(), text);
    EXPECT_FALSE(again.Step());
}

TEST_F(StatementTest, TextThatIsNotSqlSaysSoWithTheStatement) {
    try {
        Statement(Sales(), "selec k from kinds");
        FAIL() << "a statement that is not SQL was prepared";
    } catch (const DatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("selec k from kinds"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace pos::data
