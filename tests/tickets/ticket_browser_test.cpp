// The ticket browser on a real sales file: the list, moving, searching, the
// reprint burst and deleting a ticket with its lines.
#include "tickets/ticket_browser.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "common/number_text.h"
#include "data/connection.h"
#include "data/query.h"
#include "platform/receipt_layout.h"
#include "support/station_folder_fixture.h"

namespace pos {
namespace {

// The parse result is dereferenced without a check, so pass only texts that parse as amounts.
Money M(const char* text) {
    return *Money::Parse(text);
}

// One stored line as Store and StoreLines take it. unitPrice and amount are money texts parsed by
// M; quantity is stored as a number.
struct LineRow {
    std::string name;
    const char* unitPrice;
    double quantity;
    const char* amount;
};

// What a six-line feed and ESC @ put on the paper.
const std::string kFeed = "\n\n\n\n\n\n\x1B@";

class TicketBrowserTest : public ::testing::Test {
protected:
    data::Connection& Sales() { return folder.Sales(); }

    void Store(const std::string& number, const char* due, const char* tendered, const char* change,
               DateTime settledAt, const std::vector<LineRow>& lines) {
        data::Query header(Sales());
        // Opened only to get a dataset with maintick's columns to append to; the row it reads is
        // left unchanged.
        header.SetSql("select top 1 * from maintick");
        header.Open();
        header.Append();
        header.SetField("发票编号", number);
        header.SetField("应收", M(due));
        header.SetField("实收", M(tendered));
        header.SetField("找零", M(change));
        // 发票标识, 条形码 and 发票代码 are not set here.
        header.SetField("日期", settledAt);
        header.Post();
        StoreLines(number, lines);
    }
    void StoreLines(const std::string& number, const std::vector<LineRow>& lines) {
        data::Query q(Sales());
        q.SetSql("select top 1 * from tick");
        q.Open();
        int n = 0;
        for (const LineRow& line : lines) {
            q.Append();
            q.SetField("发票编号", number);
            // n restarts at 0 on each call, so 序号 and the goods id G<n> count from 1 within one
            // call only.
            q.SetField("序号", std::to_string(++n));
            q.SetField("商品编码", "G" + std::to_string(n));
            q.SetField("品名", line.name);
            q.SetField("单位", "个");
            q.SetField("单价", M(line.unitPrice));
            q.SetField("数量", line.quantity);
            q.SetField("金额", M(line.amount));
            // Profit is stored as a default Money.
            q.SetField("利润", Money());
            q.Post();
        }
    }

    // Three tickets, stored out of order: 10 is the newest with two lines.
    void StoreThree() {
        // By date, ...0007 is the latest and ...0003 the earliest. The browser's opening order 10,
        // 7, 3 therefore follows the numbers, not the dates or the storing order.
        Store("A0000000000003", "3.00", "3.00", "0.00", DateTime::FromCivil(2026, 3, 30, 8, 0, 0),
              {{"纸巾", "3.00", 1, "3.00"}});
        // For ticket 10, 2.5 × 12.5 = 31.25 plus 2 × 0.99 = 1.98 gives 33.23 due, and 50 tendered
        // leaves 16.77 change.
        Store("A0000000000010", "33.23", "50", "16.77", settled10,
              {{"可口可乐", "12.5", 2.5, "31.25"}, {"口香糖", "0.99", 2, "1.98"}});
        Store("A0000000000007", "7.00", "10", "3.00", DateTime::FromCivil(2026, 4, 1, 0, 0, 0),
              {{"大米", "3.5", 2, "7.00"}});
    }

    int Count(const std::string& sql) {
        data::Query q(Sales());
        q.SetSql(sql);
        q.Open();
        return q.RecordCount();
    }
    int LinesStored(const std::string& number) {
        return Count("select * from tick where 发票编号='" + number + "'");
    }
    int HeadersStored(const std::string& number) {
        return Count("select * from maintick where 发票编号='" + number + "'");
    }
    void Sql(const char* sql) {
        char* error = nullptr;
        // Runs raw SQL on the handle, so tests can plant triggers and open transactions outside
        // the browser.
        ASSERT_EQ(sqlite3_exec(Sales().Handle(), sql, nullptr, nullptr, &error), SQLITE_OK)
            << (error != nullptr ? error : "");
        sqlite3_free(error);
    }
    std::vector<std::string> LineNames(const TicketBrowser& browser) {
        std::vector<std::string> names;
        for (const auto& line : browser.Lines())
            names.push_back(line.name);
        return names;
    }

    test::StationFolder folder;
    DateTime settled10 = DateTime::FromCivil(2026, 3, 31, 9, 30, 5);
};

TEST_F(TicketBrowserTest, TheNewestTicketIsCurrentWithItsLines) {
    StoreThree();
    TicketBrowser browser(Sales());

    ASSERT_TRUE(browser.HasTickets());
    EXPECT_EQ(browser.CurrentRow(), 0);
    EXPECT_EQ(browser.CurrentNumber(), "A0000000000010");
    EXPECT_TRUE(browser.IsReprintRequest("A0000000000010"));
    // A reprint request must be the whole current number; one digit short is not one.
    EXPECT_FALSE(browser.IsReprintRequest("A000000000001"));
    ASSERT_EQ(browser.ListedCount(), 3);
    const char* order[] = {"A0000000000010", "A0000000000007", "A0000000000003"};
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(browser.ListedRow(r).number, order[r]);
    const ListedTicket first = browser.ListedRow(0);
    EXPECT_EQ(first.due, M("33.23"));
    EXPECT_EQ(first.tendered, M("50"));
    EXPECT_EQ(first.change, M("16.77"));
    EXPECT_EQ(first.settledAt, settled10);

    // The current ticket's lines are loaded as the browser opens, without any move.
    ASSERT_EQ(browser.Lines().size(), 2u);
    const StoredTicketLine& cola = browser.Lines()[0];
    EXPECT_EQ(cola.lineNumber, "1");
    EXPECT_EQ(cola.goodsId, "G1");
    EXPECT_EQ(cola.name, "可口可乐");
    EXPECT_EQ(cola.unit, "个");
    EXPECT_EQ(cola.unitPrice, M("12.5"));
    EXPECT_EQ(cola.quantity, 2.5);
    EXPECT_EQ(cola.amount, M("31.25"));
}

TEST_F(TicketBrowserTest, MovingLoadsEachTicketsLinesAndStopsAtBothEnds) {
    StoreThree();
    TicketBrowser browser(Sales());

    // At row 0 MoveUp refuses, and the current ticket stays.
    EXPECT_FALSE(browser.MoveUp());
    EXPECT_EQ(browser.CurrentNumber(), "A0000000000010");
    EXPECT_TRUE(browser.MoveDown());
    EXPECT_EQ(browser.CurrentNumber(), "A0000000000007");
    EXPECT_EQ(LineNames(browser), std::vector<std::string>{"大米"});
    EXPECT_TRUE(browser.MoveDown());
    EXPECT_FALSE(browser.MoveDown());
    EXPECT_EQ(browser.CurrentNumber(), "A0000000000003");
    EXPECT_EQ(browser.CurrentRow(), 2);
    EXPECT_EQ(LineNames(browser), std::vector<std::string>{"纸巾"});
    // Reaching the last row of three has read the whole list.
    EXPECT_TRUE(browser.ListComplete());
    EXPECT_TRUE(browser.MoveUp());
    EXPECT_EQ(browser.CurrentNumber(), "A0000000000007");
    EXPECT_TRUE(browser.MoveTo(0));
    EXPECT_EQ(LineNames(browser), (std::vector<std::string>{"可口可乐", "口香糖"}));
    // MoveTo past the end refuses and leaves row 0 current.
    EXPECT_FALSE(browser.MoveTo(3));
    EXPECT_EQ(browser.CurrentNumber(), "A0000000000010");
}

TEST_F(TicketBrowserTest, SearchListsTheTicketsContainingTheText) {
    StoreThree();
    struct Case {
        const char* text;
        std::vector<std::string> found;  // in the order listed
    };
    // After Search the tickets come in storing order 3, 10, 7, not the number order seen on
    // opening. Both the empty text and eleven zeros list all three.
    const Case cases[] = {
        {"0007", {"A0000000000007"}},
        {"A0000000000003", {"A0000000000003"}},
        {"a000000000001", {"A0000000000010"}},  // letters match in either case
        {"00000000000", {"A0000000000003", "A0000000000010", "A0000000000007"}},
        {"", {"A0000000000003", "A0000000000010", "A0000000000007"}},
        {"9999", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TicketBrowser browser(Sales());
        browser.Search(c.text);
        std::vector<std::string> listed;
        // Drains the list so ListedCount counts every match, not only the first rows read.
        while (browser.FetchMoreTickets()) {
        }
        for (int r = 0; r < browser.ListedCount(); ++r)
            listed.push_back(browser.ListedRow(r).number);
        EXPECT_EQ(listed, c.found);
        if (c.found.empty()) {
            EXPECT_FALSE(browser.HasTickets());
            EXPECT_EQ(browser.CurrentNumber(), "");
            EXPECT_TRUE(browser.Lines().empty());
            // With nothing listed, even the empty text is no reprint request.
            EXPECT_FALSE(browser.IsReprintRequest(""));
        } else {
            EXPECT_EQ(browser.CurrentNumber(), c.found.front());
            EXPECT_TRUE(browser.IsReprintRequest(c.found.front()));
            EXPECT_FALSE(browser.Lines().empty());
        }
    }
}

TEST_F(TicketBrowserTest, PartOfANumberThenTheWholeNumberMakesThatTicketCurrent) {
    StoreThree();
    TicketBrowser browser(Sales());
    // 03 matches only ...0003, which becomes current, but the partial text is not a reprint
    // request.
    browser.Search("03");
    ASSERT_EQ(browser.CurrentNumber(), "A0000000000003");
    EXPECT_FALSE(browser.IsReprintRequest("03"));
    // Searching the whole current number leaves one row and makes that text a reprint request.
    browser.Search(browser.CurrentNumber());
    EXPECT_EQ(browser.ListedCount(), 1);
    EXPECT_TRUE(browser.IsReprintRequest("A0000000000003"));
    EXPECT_EQ(LineNames(browser), std::vector<std::string>{"纸巾"});
}

TEST_F(TicketBrowserTest, WithNoTicketsNothingIsCurrentAndNothingHappens) {
    TicketBrowser browser(Sales());
    EXPECT_FALSE(browser.HasTickets());
    // -1 means that no row is current.
    EXPECT_EQ(browser.CurrentRow(), -1);
    EXPECT_EQ(browser.CurrentNumber(), "");
    EXPECT_EQ(browser.ListedCount(), 0);
    EXPECT_TRUE(browser.Lines().empty());
    EXPECT_FALSE(browser.MoveDown());
    EXPECT_FALSE(browser.MoveUp());
    EXPECT_FALSE(browser.DeleteCurrent());
    EXPECT_FALSE(browser.IsReprintRequest(""));
    const StationSettings settings;
    const ReceiptPrinter printer(settings, folder.Dir());
    // With nothing current, ReprintBytes throws logic_error instead of returning a burst.
    EXPECT_THROW(browser.ReprintBytes(printer), std::logic_error);
    browser.Search("");
    EXPECT_FALSE(browser.HasTickets());
}

struct ReprintCase {
    const char* name;
    const char* width;
    const char* mode;
    bool autoCut;
};

class ReprintBurst : public TicketBrowserTest, public ::testing::WithParamInterface<ReprintCase> {
protected:
    StationSettings Settings() const {
        StationSettings s;
        s.PrinterWidth = GetParam().width;
        s.PrintMode = GetParam().mode;
        s.AutoCutPaper = GetParam().autoCut;
        s.CompanyName = "恒远超市";
        s.CompanyAddress = "人民路8号";
        s.CompanyTel = "8801234";
        return s;
    }
};

TEST_P(ReprintBurst, IsTheStoredReceiptFedAndResetThenTheNextHeaderInInstantMode) {
    StoreThree();
    const StationSettings s = Settings();
    const std::string width = s.PrinterWidth;
    const std::string header = PrintHeader(width, "恒远超市", "人民路8号", "8801234");
    // The burst opens with the feed and ESC @ only when AutoCutPaper is set.
    std::string expected = s.AutoCutPaper ? kFeed : "";
    expected += header;
    // The stored 12.5 prints as 12.50 and the quantity 2.5 as 2.5; the tendered 50 prints as 50.00
    // in the footer.
    expected += PrintItemLine("可口可乐", "12.50", "2.5", "31.25", width);
    expected += PrintItemLine("口香糖", "0.99", "2", "1.98", width);
    expected +=
        PrintFooter("33.23", "50.00", "16.77", "A0000000000010", "2026-03-31 09:30:05", width);
    expected += kFeed;  // in every mode, cut or not
    // Only in instant mode does the burst end with another header after the closing feed.
    if (std::string(GetParam().mode) == "即时打印")
        expected += header;

    const ReceiptPrinter printer(s, folder.Dir());
    TicketBrowser browser(Sales());
    EXPECT_EQ(browser.ReprintBytes(printer), expected);
    // Reprint writes the same bytes to the station folder's printer file.
    browser.Reprint(printer);
    EXPECT_EQ(folder.PrinterBytes(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    WidthsModesAndCutting, ReprintBurst,
    ::testing::Values(ReprintCase{"Narrow_Instant_Cut", "32", "即时打印", true},
                      ReprintCase{"Narrow_Instant_NoCut", "32", "即时打印", false},
                      ReprintCase{"Narrow_AtSettlement_Cut", "32", "结算打印", true},
                      ReprintCase{"Narrow_AtSettlement_NoCut", "32", "结算打印", false},
                      ReprintCase{"Wide_Instant_Cut", "40", "即时打印", true},
                      ReprintCase{"Wide_Instant_NoCut", "40", "即时打印", false},
                      ReprintCase{"Wide_AtSettlement_Cut", "40", "结算打印", true},
                      ReprintCase{"Default_AtSettlement_NoCut", "默认", "结算打印", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TicketBrowserTest, AReprintAtMidnightKeepsTheTimeAndWeightsKeepThreeDecimals) {
    // Settled exactly at midnight, the footer still shows the time 00:00:00.
    Store("A0000000000005", "12.35", "20", "7.65", DateTime::FromCivil(2026, 4, 1, 0, 0, 0),
          {{"苹果", "9.876", 1.2345, "12.19"}, {"面包", "0.1", 3, "0.30"}});
    StationSettings s;
    s.PrinterWidth = "32";
    // All settings except the width keep their defaults, so the header has empty company texts and
    // no feed leads the burst.
    const std::string bytes = TicketBrowser(Sales()).ReprintBytes(ReceiptPrinter(s, folder.Dir()));
    const std::string header = PrintHeader("32", "", "", "");
    const std::string expected =
        header + PrintItemLine("苹果", "9.88", "1.235", "12.19", "32") +
        PrintItemLine("面包", "0.10", "3", "0.30", "32") +
        PrintFooter("12.35", "20.00", "7.65", "A0000000000005", "2026-04-01 00:00:00", "32") +
        kFeed;
    EXPECT_EQ(bytes, expected);
}

TEST_F(TicketBrowserTest, AReprintPrintsEveryStoredLineOnceInStoredOrder) {
    // Eleven lines, 序号 "10" and "11" sorting before "2" as text, with another
    // ticket's lines stored in between.
    Store("A0000000000002", "1", "1", "0", settled10, {});
    Store("A0000000000001", "1", "1", "0", settled10, {});
    std::vector<std::string> names;
    for (int n = 1; n <= 11; ++n) {
        names.push_back("商品" + std::to_string(n));
        // The two tickets' lines alternate in storage, so the reprint must pick out this ticket's
        // lines from among the other ticket's.
        StoreLines("A0000000000002", {{names.back(), "1", 1, "1"}});
        StoreLines("A0000000000001", {{"别的", "1", 1, "1"}});
    }
    StationSettings s;
    s.PrinterWidth = "40";
    TicketBrowser browser(Sales());
    // Moving away and back reloads the lines, so the checks below cover a reload rather than only
    // the lines loaded on opening.
    browser.MoveDown();
    browser.MoveUp();
    std::string items;
    for (const auto& name : names)
        items += PrintItemLine(name, "1.00", "1", "1.00", "40");
    const std::string bytes = browser.ReprintBytes(ReceiptPrinter(s, folder.Dir()));
    const std::string header = PrintHeader("40", "", "", "");
    // The header comes first, the eleven item lines follow it directly in the order they were
    // stored, and no line of ...0001 appears.
    ASSERT_EQ(bytes.substr(0, header.size()), header);
    EXPECT_EQ(bytes.substr(header.size(), items.size()), items);
    EXPECT_EQ(bytes.find(PrintItemLine("别的", "1.00", "1", "1.00", "40")), std::string::npos);
}

TEST_F(TicketBrowserTest, DeletingRemovesTheHeaderAndItsLinesAndShowsTheNextTicket) {
    StoreThree();
    TicketBrowser browser(Sales());
    // Deleting the newest ticket removes its header and lines and makes the next listed ticket
    // current.
    ASSERT_TRUE(browser.DeleteCurrent());

    EXPECT_EQ(HeadersStored("A0000000000010"), 0);
    EXPECT_EQ(LinesStored("A0000000000010"), 0);
    EXPECT_EQ(LinesStored("A0000000000007"), 1);
    EXPECT_EQ(LinesStored("A0000000000003"), 1);
    EXPECT_EQ(browser.CurrentNumber(), "A0000000000007");
    EXPECT_EQ(LineNames(browser), std::vector<std::string>{"大米"});
    EXPECT_EQ(browser.ListedCount(), 2);

    // The last one listed: the one before it becomes current.
    browser.MoveDown();
    ASSERT_TRUE(browser.DeleteCurrent());
    EXPECT_EQ(HeadersStored("A0000000000003"), 0);
    EXPECT_EQ(browser.CurrentNumber(), "A0000000000007");
    EXPECT_EQ(LineNames(browser), std::vector<std::string>{"大米"});
}

TEST_F(TicketBrowserTest, DeletingTheLastTicketEmptiesEverything) {
    StoreThree();
    TicketBrowser browser(Sales());
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(browser.DeleteCurrent());
    EXPECT_FALSE(browser.HasTickets());
    EXPECT_EQ(browser.CurrentNumber(), "");
    EXPECT_TRUE(browser.Lines().empty());
    EXPECT_EQ(browser.ListedCount(), 0);
    // With nothing left, DeleteCurrent reports false.
    EXPECT_FALSE(browser.DeleteCurrent());
    EXPECT_EQ(Count("select * from maintick"), 0);
    EXPECT_EQ(Count("select * from tick"), 0);
}

// The step that fails: the lines' delete, or the header's after the lines went.
class FailingDelete : public TicketBrowserTest,
                      public ::testing::WithParamInterface<const char*> {};

TEST_P(FailingDelete, LeavesTheTicketWholeAndTheBrowserOnIt) {
    StoreThree();
    // Whichever step the trigger aborts, the header and both lines must still be stored
    // afterwards, so a lines' delete that already ran is undone along with the refused header
    // delete.
    Sql((std::string("create trigger refuse before delete on ") + GetParam() +
         " begin select raise(abort, 'refused'); end;")
            .c_str());
    TicketBrowser browser(Sales());
    EXPECT_ANY_THROW(browser.DeleteCurrent());
    EXPECT_EQ(HeadersStored("A0000000000010"), 1);
    EXPECT_EQ(LinesStored("A0000000000010"), 2);
    // The browser stays on ...0010 with its list and lines unchanged.
    EXPECT_EQ(browser.CurrentNumber(), "A0000000000010");
    EXPECT_EQ(browser.ListedCount(), 3);
    EXPECT_EQ(LineNames(browser), (std::vector<std::string>{"可口可乐", "口香糖"}));

    Sql("drop trigger refuse");
    ASSERT_TRUE(browser.DeleteCurrent());  // the same browser goes on
    EXPECT_EQ(HeadersStored("A0000000000010"), 0);
    EXPECT_EQ(LinesStored("A0000000000010"), 0);
    EXPECT_EQ(browser.CurrentNumber(), "A0000000000007");
}

INSTANTIATE_TEST_SUITE_P(EitherStep, FailingDelete, ::testing::Values("tick", "maintick"));

// A list longer than what the query reads at once: moving and deleting past
// the rows read so far reach the unread tickets.
class LongTicketList : public TicketBrowserTest {
protected:
    // 300 tickets, more than the browser reads on opening, as the first test below checks.
    static constexpr int kTickets = 300;
    void SetUp() override {
        // One transaction, so all 600 inserts commit together.
        Sql("begin");
        for (int i = 1; i <= kTickets; ++i) {
            const std::string number = "A" + FormatTicketCounter(i);
            // Ticket i, for i from 1 to 300, gets one line named n<i>, so the line names tell
            // which ticket's lines are loaded.
            Sql(("insert into maintick (发票编号,应收,实收,找零,日期) values ('" + number +
                 "',10000,10000,0,'2026-04-01 10:00:00')")
                    .c_str());
            Sql(("insert into tick (发票编号,序号,品名,单价,数量,金额) values ('" + number +
                 "','1','n" + std::to_string(i) + "',10000,1,10000)")
                    .c_str());
        }
        Sql("commit");
    }
    static std::string Number(int counter) { return "A" + FormatTicketCounter(counter); }
};

TEST_F(LongTicketList, OpeningReadsOnlyTheFirstRowsAndMovingReadsOn) {
    TicketBrowser browser(Sales());
    EXPECT_LT(browser.ListedCount(), kTickets);
    EXPECT_FALSE(browser.ListComplete());
    // 299 moves walk from number 300 down to number 1, reading on past the first rows.
    for (int i = 1; i < kTickets; ++i)
        ASSERT_TRUE(browser.MoveDown()) << i;
    EXPECT_FALSE(browser.MoveDown());
    EXPECT_EQ(browser.CurrentNumber(), Number(1));
    EXPECT_EQ(browser.ListedCount(), kTickets);
    EXPECT_EQ(LineNames(browser), std::vector<std::string>{"n1"});
}

TEST_F(LongTicketList, FetchingMoreGrowsTheListWithoutMovingTheCurrentTicket) {
    TicketBrowser browser(Sales());
    browser.MoveDown();
    const int first = browser.ListedCount();
    ASSERT_TRUE(browser.FetchMoreTickets());
    EXPECT_GT(browser.ListedCount(), first);
    // Fetching more rows leaves row 1, number 299, current.
    EXPECT_EQ(browser.CurrentNumber(), Number(kTickets - 1));
    // Rows run newest first by number, so row r holds number 300 − r; the first fetched row is
    // therefore 300 − first.
    EXPECT_EQ(browser.ListedRow(first).number, Number(kTickets - first));
    while (browser.FetchMoreTickets()) {
    }
    EXPECT_EQ(browser.ListedCount(), kTickets);
    EXPECT_TRUE(browser.ListComplete());
    EXPECT_EQ(browser.CurrentNumber(), Number(kTickets - 1));
}

TEST_F(LongTicketList, DeletingTheLastRowReadMakesTheNextUnreadTicketCurrent) {
    TicketBrowser browser(Sales());
    const int read = browser.ListedCount();
    // The last row read; the ticket after it has not been read yet.
    ASSERT_TRUE(browser.MoveTo(read - 1));
    const std::string deleted = browser.CurrentNumber();
    ASSERT_TRUE(browser.DeleteCurrent());
    EXPECT_EQ(HeadersStored(deleted), 0);
    EXPECT_EQ(browser.CurrentRow(), read - 1);
    // Row read − 1 held number 300 − (read − 1). After its delete, the same row holds the next
    // unread ticket, 300 − read.
    EXPECT_EQ(browser.CurrentNumber(), Number(kTickets - read));
    EXPECT_EQ(LineNames(browser), std::vector<std::string>{"n" + std::to_string(kTickets - read)});
}

TEST_F(LongTicketList, DeletingFromTheTopGoesOnPastTheRowsReadFirst) {
    TicketBrowser browser(Sales());
    const int read = browser.ListedCount();
    // Deletes at row 0, read + 5 times. After deletion i the top is number 300 − 1 − i, so the
    // loop runs past the rows read first.
    for (int i = 0; i < read + 5; ++i) {
        ASSERT_TRUE(browser.DeleteCurrent()) << i;
        ASSERT_EQ(browser.CurrentNumber(), Number(kTickets - 1 - i)) << i;
    }
    // Each deleted ticket took its single line with it, so the header and line counts both fall by
    // read + 5.
    EXPECT_EQ(Count("select * from maintick"), kTickets - read - 5);
    EXPECT_EQ(Count("select * from tick"), kTickets - read - 5);
}

}  // namespace
}  // namespace pos
