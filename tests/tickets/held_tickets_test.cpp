// Holding a ticket and the held-ticket list, on a real sales file.
#include "tickets/held_tickets.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "data/connection.h"
#include "data/database_error.h"
#include "data/query.h"
#include "platform/receipt_layout.h"
#include "support/station_folder_fixture.h"

namespace pos {
namespace {

using namespace std::string_literals;

// The parse result is dereferenced without a check, so pass only texts that parse as amounts.
Money M(const char* text) {
    return *Money::Parse(text);
}

// Two lines as the cashier list shows them: 1.5 × ￥12.50 and 2 × ￥0.99.
CurrentTicket TwoLineTicket() {
    CurrentTicket t;
    // The fields are in cashier-list order: an empty first field, goods id, name, unit, unit price
    // with ￥, quantity and amount. The second argument is the line's profit text.
    t.Add({"", "G1", "可口可乐", "瓶", "￥12.50", "1.5", "18.75"}, "3.75");
    t.Add({"", "P099", "口香糖", "盒", "￥0.99", "2", "1.98"}, "0.98");
    // TicketTotal is set by hand to the sum of the amounts: 18.75 + 1.98 = 20.73.
    t.TicketTotal = M("20.73");
    return t;
}

CurrentTicket OneLineTicket(const char* goodsId, const char* amount) {
    CurrentTicket t;
    // The unit price and the amount share one text at quantity 1, so this ticket's total, due and
    // only amount are equal.
    t.Add({"", goodsId, "纸巾", "包", "￥"s + amount, "1", amount}, "0.5");
    t.TicketTotal = M(amount);
    return t;
}

class HeldTicketsTest : public ::testing::Test {
protected:
    HoldResult Hold(const CurrentTicket& ticket, const std::string& number,
                    const std::string& display, std::int64_t counter = 8) {
        // Every hold uses counter prefix A with the given counter, which defaults to 8, and the
        // fixture's fixed now as the hold time.
        return StoreHeldTicket(folder.Sales(), ticket, number, display, {"A", counter}, now);
    }
    HoldResult Hold(const CurrentTicket& ticket, const std::string& number) {
        // The display text defaults to the ticket total formatted as yuan, for example 20.73
        // becomes ￥20.73.
        return Hold(ticket, number, ticket.TicketTotal.FormatYuan());
    }
    // Rows of a statement, each row its fields as text, in the result's order.
    std::vector<std::vector<std::string>> Rows(const std::string& sql,
                                               const std::vector<std::string>& columns) {
        // Every field is read through AsText, so stored numbers compare as text. The price ￥12.50
        // comes back as "12.5".
        data::Query q(folder.Sales());
        q.SetSql(sql);
        q.Open();
        std::vector<std::vector<std::string>> rows;
        for (q.First(); !q.Eof(); q.Next()) {
            std::vector<std::string> row;
            for (const auto& c : columns)
                row.push_back(q.FieldByName(c).AsText());
            rows.push_back(row);
        }
        return rows;
    }
    std::vector<std::string> Counter() {
        // Only the first counter row is read; at(0) throws when no row is left.
        return Rows("select * from Ticknum", {"发票号", "发票号数"}).at(0);
    }
    void Exec(const char* sql) {
        // Runs raw SQL on the handle outside the Query layer, so tests can plant triggers or
        // delete rows that the code under test must cope with.
        char* error = nullptr;
        ASSERT_EQ(sqlite3_exec(folder.Sales().Handle(), sql, nullptr, nullptr, &error), SQLITE_OK)
            << (error != nullptr ? error : "");
        sqlite3_free(error);
    }

    // These column lists give Rows a fixed field order that matches the expected vectors in the
    // tests.
    const std::vector<std::string> kHeaderColumns{"发票编号", "应收",     "实收",   "找零",
                                                  "日期",     "发票标识", "条形码", "发票代码"};
    const std::vector<std::string> kLineColumns{"发票编号", "序号", "商品编码", "品名", "单位",
                                                "单价",     "数量", "金额",     "利润"};
    test::StationFolder folder;
    DateTime now = DateTime::FromCivil(2026, 3, 31, 10, 15, 42);
};

TEST_F(HeldTicketsTest, HoldStoresHeaderLinesAndCounter) {
    // Counter 7 is passed explicitly so the counter row can be checked as A / 7 afterwards.
    EXPECT_EQ(Hold(TwoLineTicket(), "A0000000000007", "￥20.73", 7), HoldResult::Stored);

    using Row = std::vector<std::string>;
    EXPECT_EQ(Rows("select * from tempMtick", kHeaderColumns),
              (std::vector<Row>{
                  {"A0000000000007", "20.73", "0", "0", "2026-03-31 10:15:42", "", "", ""}}));
    EXPECT_EQ(Rows("select * from temptick", kLineColumns),
              (std::vector<Row>{
                  {"A0000000000007", "1", "G1", "可口可乐", "瓶", "12.5", "1.5", "18.75", "3.75"},
                  {"A0000000000007", "2", "P099", "口香糖", "盒", "0.99", "2", "1.98", "0.98"}}));
    // Stored as the amounts the texts denote, not as the texts.
    data::Query q(folder.Sales());
    q.SetSql("select * from temptick");
    q.Open();
    EXPECT_EQ(q.FieldByName("单价").AsMoney(), M("12.5"));
    EXPECT_DOUBLE_EQ(q.FieldByName("数量").AsFloat(), 1.5);
    EXPECT_EQ(Counter(), (Row{"A", "7"}));
}

TEST_F(HeldTicketsTest, DueIsTheDisplayedTotalAndTheTicketTotalWhenTheDisplayIsBlank) {
    CurrentTicket t = TwoLineTicket();
    // The display shows 20.7325 as ￥20.73. The two holds below show which value becomes 应收: the
    // display when given, the full total when the display is blank.
    t.TicketTotal = M("20.7325");  // full precision; the display shows two decimals
    Hold(t, "A0000000000001", "￥20.73");
    Hold(t, "A0000000000002", "");  // blanked by a code that found nothing
    // Ordered by number, so ...0001 (display given) comes before ...0002 (display blank).
    EXPECT_EQ(Rows("select * from tempMtick order by 发票编号", {"应收"}),
              (std::vector<std::vector<std::string>>{{"20.73"}, {"20.7325"}}));
}

TEST_F(HeldTicketsTest, HoldingTheSameNumberAgainReplacesTheEarlierCopy) {
    // Ticket 3 is an untouched neighbour. Holding number 4 twice must leave one header for 4 and
    // only the second hold's single line, P100.
    Hold(OneLineTicket("OTHER", "5.00"), "A0000000000003");
    Hold(TwoLineTicket(), "A0000000000004");
    Hold(OneLineTicket("P100", "1.00"), "A0000000000004");

    EXPECT_EQ(
        Rows("select * from tempMtick order by 发票编号", {"发票编号", "应收"}),
        (std::vector<std::vector<std::string>>{{"A0000000000003", "5"}, {"A0000000000004", "1"}}));
    EXPECT_EQ(Rows("select * from temptick order by 发票编号", {"发票编号", "商品编码"}),
              (std::vector<std::vector<std::string>>{{"A0000000000003", "OTHER"},
                                                     {"A0000000000004", "P100"}}));
}

TEST_F(HeldTicketsTest, AFailingLineLeavesTheEarlierCopyAndTheCounterAsTheyWere) {
    // Counter 4 records the state that the failing holds below must leave in place.
    Hold(TwoLineTicket(), "A0000000000004", "￥20.73", 4);
    // The trigger aborts every line insert, so each later hold fails while writing its lines. Both
    // the replacement of 4 and the new number 5 must roll back whole.
    Exec("create trigger t before insert on temptick begin select raise(abort,'x'); end;");

    EXPECT_THROW(Hold(OneLineTicket("P100", "1.00"), "A0000000000004", "￥1.00", 5),
                 data::DatabaseError);
    EXPECT_THROW(Hold(OneLineTicket("P100", "1.00"), "A0000000000005", "￥1.00", 5),
                 data::DatabaseError);

    EXPECT_EQ(Rows("select * from tempMtick", {"发票编号", "应收"}),
              (std::vector<std::vector<std::string>>{{"A0000000000004", "20.73"}}));
    // The two lines from the first hold of 4 survive both failures.
    EXPECT_EQ(Rows("select * from temptick", {"商品编码"}).size(), 2u);
    // The counter stays at 4 although both failing holds passed 5.
    EXPECT_EQ(Counter(), (std::vector<std::string>{"A", "4"}));
}

TEST_F(HeldTicketsTest, WithoutACounterRowTheHeldTicketIsStillKept) {
    // With the counter row gone, the hold still stores the header and both lines and reports
    // NoCounterRow instead of throwing.
    Exec("delete from Ticknum");
    EXPECT_EQ(Hold(TwoLineTicket(), "A0000000000009"), HoldResult::NoCounterRow);
    EXPECT_EQ(Rows("select * from tempMtick", {"发票编号"}).size(), 1u);
    EXPECT_EQ(Rows("select * from temptick", {"发票编号"}).size(), 2u);
    EXPECT_TRUE(Rows("select * from Ticknum", {"发票号"}).empty());
}

TEST_F(HeldTicketsTest, ADisplayThatIsNoAmountStoresNothing) {
    // ￥abc is no amount, so the hold throws and no header is left behind.
    EXPECT_ANY_THROW(Hold(TwoLineTicket(), "A0000000000009", "￥abc"));
    EXPECT_TRUE(Rows("select * from tempMtick", {"发票编号"}).empty());
}

// When fed is set, the expected burst starts with six line feeds and ESC @. When header is set, it
// then carries the receipt header.
struct PrintCase {
    const char* name;
    const char* mode;
    const char* width;
    bool autoCut;
    bool fed;
    bool header;
};

class HoldPrinting : public ::testing::TestWithParam<PrintCase> {};

TEST_P(HoldPrinting, FeedWhenCuttingThenHeaderInInstantMode) {
    const PrintCase& c = GetParam();
    StationSettings s;
    s.PrintMode = c.mode;
    s.PrinterWidth = c.width;
    s.AutoCutPaper = c.autoCut;
    s.CompanyName = "恒远超市";
    s.CompanyAddress = "人民路88号";
    s.CompanyTel = "0571-88886666";
    std::string expected;
    if (c.fed)
        expected += "\n\n\n\n\n\n\x1B\x40";
    if (c.header)
        expected += PrintHeader(c.width, s.CompanyName, s.CompanyAddress, s.CompanyTel);
    EXPECT_EQ(HoldPrintBytes(ReceiptPrinter(s, {})), expected);
}

INSTANTIATE_TEST_SUITE_P(
    ModesAndCutting, HoldPrinting,
    ::testing::Values(PrintCase{"InstantCut32", "即时打印", "32", true, true, true},
                      PrintCase{"InstantNoCut40", "即时打印", "40", false, false, true},
                      PrintCase{"SettlementCut", "结算打印", "32", true, true, false},
                      PrintCase{"SettlementNoCut", "结算打印", "40", false, false, false},
                      PrintCase{"UnknownModeCut", "", "默认", true, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

class HeldTicketListTest : public HeldTicketsTest {
protected:
    HeldTicketListTest() {
        // All three holds share the fixture's now, and they are stored as 3, 10, 7. Listing 10, 7,
        // 3 therefore comes from the numbers, not from hold time or insertion order.
        Hold(OneLineTicket("P3", "3.00"), "A0000000000003");
        Hold(TwoLineTicket(), "A0000000000010");
        Hold(OneLineTicket("P7", "7.00"), "A0000000000007");
    }
    std::vector<std::string> Numbers() const {
        std::vector<std::string> numbers;
        for (const auto& r : list.Rows())
            numbers.push_back(r.number);
        return numbers;
    }
    // The list is a derived-class member, so it is built after the base's folder exists; the
    // constructor body then holds the tickets after the list is made.
    HeldTicketList list{folder.Sales()};
};

TEST_F(HeldTicketListTest, NewestFirstWithTheFirstPreviewedAsTheCashierListShowsLines) {
    list.OpenNewestFirst();
    EXPECT_EQ(Numbers(),
              (std::vector<std::string>{"A0000000000010", "A0000000000007", "A0000000000003"}));
    // The due comes from the display ￥20.73 that Hold derived from the total.
    EXPECT_EQ(list.Rows()[0].due, M("20.73"));
    EXPECT_EQ(list.Rows()[0].heldAt, now);
    EXPECT_EQ(list.CurrentRow(), 0);
    EXPECT_EQ(list.LinesNumber(), "A0000000000010");
    ASSERT_EQ(list.Lines().size(), 2u);
    const TicketLine& first = list.Lines()[0];
    EXPECT_EQ(first.number, "1");
    EXPECT_EQ(first.goodsId, "G1");
    EXPECT_EQ(first.name, "可口可乐");
    EXPECT_EQ(first.unit, "瓶");
    // Unit prices come back as display texts with ￥ and two decimals, although the table stores
    // 12.5.
    EXPECT_EQ(first.unitPrice, "￥12.50");
    EXPECT_EQ(first.quantity, "1.5");
    EXPECT_EQ(first.amount, "18.75");
    EXPECT_EQ(list.Lines()[1].unitPrice, "￥0.99");
    EXPECT_EQ(list.Lines()[1].amount, "1.98");
}

TEST_F(HeldTicketListTest, MovesStopAtTheEndsAndLoadEachTicketsLines) {
    list.OpenNewestFirst();
    // Row 0 is already the top: MoveUp fails and the current row stays.
    EXPECT_FALSE(list.MoveUp());
    EXPECT_TRUE(list.MoveDown());
    EXPECT_EQ(list.LinesNumber(), "A0000000000007");
    EXPECT_EQ(list.Lines().at(0).goodsId, "P7");
    EXPECT_TRUE(list.MoveDown());
    // At the bottom MoveDown fails, and ...0003 stays current.
    EXPECT_FALSE(list.MoveDown());
    EXPECT_EQ(list.CurrentNumber(), "A0000000000003");
    EXPECT_TRUE(list.MoveUp());
    EXPECT_EQ(list.CurrentNumber(), "A0000000000007");
    // Moving back up reloads the lines of ...0007.
    EXPECT_EQ(list.Lines().at(0).goodsId, "P7");
}

TEST_F(HeldTicketListTest, SearchListsTheNumbersThatContainTheText) {
    list.OpenNewestFirst();
    // Search matches any number that contains the text, here only ...0007, and that ticket's lines
    // are previewed.
    list.Search("0007");
    EXPECT_EQ(Numbers(), (std::vector<std::string>{"A0000000000007"}));
    EXPECT_EQ(list.LinesNumber(), "A0000000000007");

    list.Search("");
    EXPECT_EQ(Numbers().size(), 3u);

    list.Search("0010");
    // An empty result keeps the earlier preview, so LinesNumber still names ...0010. With no rows,
    // however, nothing can be recalled.
    list.Search("9999");  // nothing: the lines previewed before stay
    EXPECT_FALSE(list.HasRows());
    EXPECT_EQ(list.LinesNumber(), "A0000000000010");
    EXPECT_FALSE(list.CanRecall("A0000000000010"));
}

TEST_F(HeldTicketListTest, RecallOnlyOnTheWholeCurrentNumber) {
    list.OpenNewestFirst();
    // Recall needs the whole current number. An empty text, part of a number, or a number that is
    // listed but not current are all refused.
    EXPECT_FALSE(list.CanRecall(""));
    EXPECT_FALSE(list.CanRecall("0010"));
    EXPECT_FALSE(list.CanRecall("A0000000000007"));  // listed, but not current
    EXPECT_TRUE(list.CanRecall("A0000000000010"));

    // A header whose lines are gone cannot be recalled.
    Exec("delete from temptick where 发票编号='A0000000000007'");
    list.MoveDown();
    EXPECT_FALSE(list.HasLines());
    EXPECT_FALSE(list.CanRecall("A0000000000007"));
}

TEST_F(HeldTicketListTest, RecallGivesTotalProfitsAndItemLinesInInstantModeOnly) {
    list.OpenNewestFirst();
    StationSettings s;
    s.PrinterWidth = "32";
    s.PrintMode = "即时打印";
    RecalledTicket r = list.Recall(s);
    EXPECT_EQ(r.total, M("20.73"));
    // Profits come back in line order in either print mode.
    EXPECT_EQ(r.profits, (std::vector<std::string>{"3.75", "0.98"}));
    EXPECT_EQ(r.itemLines,
              (std::vector<std::string>{PrintItemLine("可口可乐", "12.50", "1.5", "18.75", "32"),
                                        PrintItemLine("口香糖", "0.99", "2", "1.98", "32")}));

    // In settlement mode the recall gives no item lines, only the total and the profits.
    s.PrintMode = "结算打印";
    r = list.Recall(s);
    EXPECT_TRUE(r.itemLines.empty());
    EXPECT_EQ(r.profits.size(), 2u);
}

}  // namespace
}  // namespace pos
