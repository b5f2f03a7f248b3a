// Settling a ticket: the tender check, the two printing bursts, and storing
// all of it or nothing.
#include "checkout/settlement.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>

#include <functional>
#include <map>
#include <optional>
#include <random>

#include "common/number_text.h"
#include "data/database_error.h"
#include "data/query.h"
#include "platform/printer_device.h"
#include "platform/printer_sequences.h"
#include "platform/receipt_layout.h"
#include "sale/sale_desk.h"
#include "support/at_commit.h"
#include "support/station_folder_fixture.h"

namespace pos {
namespace {

namespace fs = std::filesystem;

// Answers the desk's window requests without any UI: no goods are ever chosen, and closing the
// station does nothing.
struct NoWindows : SaleDeskWindows {
    std::optional<std::string> ChooseGoods() override { return std::nullopt; }
    void CloseStation() override {}
};

// Adds one goods row through a query opened on the table; the id is also used as the code, and
// both prices are given as text.
void AddGoods(data::Connection& goods, const char* id, const char* name, const char* cost,
              const char* price) {
    data::Query q(goods);
    // top 1 opens the table with its columns so that Append can add a row; the row read here is
    // not used.
    q.SetSql("select top 1 * from Goods");
    q.Open();
    q.Append();
    q.SetField("GoodsID", id);
    q.SetField("Code", id);
    q.SetField("GdsName", name);
    q.SetField("Unit", "个");
    q.SetField("Price", cost);
    q.SetField("Price1", price);
    q.Post();
}

void SeedGoods(data::Connection& goods) {
    AddGoods(goods, "A", "可口可乐", "1.80", "2.50");
    AddGoods(goods, "B", "牛奶", "10.00", "12.50");
    AddGoods(goods, "C", "面包", "2.00", "3.00");
}

// Each test starts with three goods, settle-at-end printing on a 32-column printer, and the next
// ticket number loaded from sales and shown on the screen.
class SettlementTest : public ::testing::Test {
protected:
    SettlementTest() {
        SeedGoods(folder.Goods());
        settings.PrintMode = "结算打印";
        settings.PrinterWidth = "32";
        settings.CompanyName = "恒远超市";
        settings.CompanyAddress = "人民路88号";
        settings.CompanyTel = "88886666";
        number = *LoadNextTicketNumber(folder.Sales());
        // In a fresh folder this is 0000000000001, the number every test below expects to be used
        // first.
        desk.Screen().ticketNumber = number.Text();
    }
    // Puts the code into the desk's code field and resolves it, as Enter does in the window.
    void Scan(const std::string& code) {
        desk.Screen().codeField = code;
        desk.ResolveGoodsCode(windows);
    }
    // Two of A, one B at 12.50, half of C: 5.00 + 12.50 + 1.50 = 19.00... with A at 2.50.
    void ThreeLines() {
        Scan("2");
        Scan("A");
        Scan("B");
        desk.ApplyInput(InputQuestion::Quantity, "0.5");
        Scan("C");
    }
    SettlementResult Settle(const std::string& tendered) {
        // Fills the payment texts the way the window does: due comes from the ticket total, the
        // tender is the typed text, and change starts at 0 and is replaced only when ChangeText
        // can compute one.
        texts = {desk.Ticket().TicketTotal.Format00(), tendered, "0"};
        if (auto change = ChangeText(texts.due, texts.tendered))
            texts.change = *change;
        // now is fixed, so the stored date and the printed footer can be compared exactly.
        return SettleTicket(folder.Sales(), settings, printer, desk, number, texts, now);
    }
    int Count(const std::string& sql) {
        data::Query q(folder.Sales());
        q.SetSql(sql);
        q.Open();
        return q.RecordCount();
    }

    test::StationFolder folder;
    StationSettings settings;
    CustomerDisplay display;
    // Built after settings, its argument, because members are constructed in declaration order;
    // desk in turn depends on printer and display, which are declared before it.
    ReceiptPrinter printer{settings, folder.Dir()};
    SaleDesk desk{folder.Goods(), settings, printer, display};
    NoWindows windows;
    TicketNumber number;
    PaymentTexts texts;
    DateTime now = DateTime::FromCivil(2026, 4, 1, 9, 30, 15);
};

// One printing setup per run: the print mode, the printer width, whether the paper is cut, and
// whether the drawer is kicked.
struct Layout {
    const char* mode;
    const char* width;
    bool autoCut;
    bool drawer;
};

class SettlementBursts : public SettlementTest, public ::testing::WithParamInterface<Layout> {};

TEST_P(SettlementBursts, PrintStoreAndShowTheNextNumber) {
    settings.PrintMode = GetParam().mode;
    settings.PrinterWidth = GetParam().width;
    settings.AutoCutPaper = GetParam().autoCut;
    settings.DrawerInUse = GetParam().drawer;
    ThreeLines();
    // In instant mode lines are printed while scanning; only bytes written after this point belong
    // to settlement.
    std::string beforeSettling = folder.PrinterBytes();  // instant lines, if any
    ASSERT_EQ(desk.Ticket().TicketTotal, ToMoney("19.00"));
    // A tender of 30 against 19.00 gives 11.00 change.
    ASSERT_EQ(Settle("30"), SettlementResult::Settled);
    EXPECT_EQ(texts.change, "11.00");

    const std::string w = GetParam().width;
    const std::string header = PrintHeader(w, "恒远超市", "人民路88号", "88886666");
    std::string first;
    // In settle-at-end mode the header and all lines are printed at settlement; in instant mode
    // this burst holds only the footer.
    if (std::string(GetParam().mode) == "结算打印") {
        first = header + PrintItemLine("可口可乐", "2.50", "2", "5.00", w) +
                PrintItemLine("牛奶", "12.50", "1", "12.50", w) +
                PrintItemLine("面包", "3.00", "0.5", "1.50", w);
    }
    first += PrintFooter("19.00", "30", "11.00", "0000000000001", "2026-04-01 09:30:15", w);
    // The second burst, in order: the cut sequence when auto-cut is on, the next ticket's header
    // in instant mode, then the drawer bytes when a drawer is in use.
    std::string second = GetParam().autoCut ? std::string(6, '\n') + "\x1b@" : "";
    if (std::string(GetParam().mode) == "即时打印")
        second += header;
    if (GetParam().drawer)
        second += std::string(DrawerKickBytes());
    EXPECT_EQ(folder.PrinterBytes().substr(beforeSettling.size()), first + second);

    data::Query head(folder.Sales());
    head.SetSql("select * from maintick");
    head.Open();
    ASSERT_EQ(head.RecordCount(), 1);
    EXPECT_EQ(head.FieldByName("发票编号").AsText(), "0000000000001");
    EXPECT_EQ(head.FieldByName("应收").AsMoney(), ToMoney("19"));
    EXPECT_EQ(head.FieldByName("实收").AsMoney(), ToMoney("30"));
    EXPECT_EQ(head.FieldByName("找零").AsMoney(), ToMoney("11"));
    EXPECT_EQ(head.FieldByName("日期").AsDateTime(), now);
    data::Query lines(folder.Sales());
    lines.SetSql("select * from tick where 发票编号=:x");
    lines.SetParam("x", "0000000000001");
    lines.Open();
    ASSERT_EQ(lines.RecordCount(), 3);
    // The first line, A, is skipped; the second is 牛奶, with profit 12.50 − 10.00 = 2.5.
    lines.Next();
    EXPECT_EQ(lines.FieldByName("序号").AsText(), "2");
    EXPECT_EQ(lines.FieldByName("品名").AsText(), "牛奶");
    EXPECT_EQ(lines.FieldByName("单价").AsMoney(), ToMoney("12.5"));
    EXPECT_EQ(lines.FieldByName("利润").AsMoney(), ToMoney("2.5"));
    lines.Next();
    // The third line is half of C: 0.5 × 3.00 = 1.50.
    EXPECT_DOUBLE_EQ(lines.FieldByName("数量").AsFloat(), 0.5);
    EXPECT_EQ(lines.FieldByName("金额").AsMoney(), ToMoney("1.5"));

    // After settling, the ticket is empty and the next number, 2, is both shown on screen and
    // stored.
    EXPECT_EQ(desk.Ticket().LineCount(), 0);
    EXPECT_EQ(desk.Screen().totalDisplay, "￥0.00");
    EXPECT_EQ(desk.Screen().ticketNumber, "0000000000002");
    EXPECT_EQ(LoadNextTicketNumber(folder.Sales())->Text(), "0000000000002");
}

INSTANTIATE_TEST_SUITE_P(Modes, SettlementBursts,
                         ::testing::Values(Layout{"结算打印", "32", false, false},
                                           Layout{"结算打印", "40", true, true},
                                           Layout{"即时打印", "32", true, false},
                                           Layout{"即时打印", "默认", false, true}));

// 18.99 is one cent short, an empty tender counts as short, and −5 is negative; each is refused
// with nothing printed or stored and the ticket left intact.
TEST_F(SettlementTest, ATenderBelowTheAmountDueIsRefusedUnlessThePayRuleAllowsIt) {
    ThreeLines();
    for (const char* tendered : {"18.99", "", "-5"}) {
        EXPECT_EQ(Settle(tendered), SettlementResult::TenderTooSmall) << tendered;
    }
    EXPECT_EQ(folder.PrinterBytes(), "");
    EXPECT_EQ(Count("select * from maintick"), 0);
    EXPECT_EQ(desk.Ticket().LineCount(), 3);
    EXPECT_EQ(desk.Ticket().TicketTotal, ToMoney("19"));  // a negative tender changes nothing

    // With TenderMustCover off, 10 against 19.00 settles, storing the 10 tendered and zero change.
    settings.TenderMustCover = false;
    ASSERT_EQ(Settle("10"), SettlementResult::Settled);
    EXPECT_EQ(texts.change, "0.00");
    data::Query head(folder.Sales());
    head.SetSql("select * from maintick");
    head.Open();
    EXPECT_EQ(head.FieldByName("找零").AsMoney(), Money());
    EXPECT_EQ(head.FieldByName("实收").AsMoney(), ToMoney("10"));
}

TEST_F(SettlementTest, TheExactAmountSettles) {
    ThreeLines();
    EXPECT_EQ(Settle("19.00"), SettlementResult::Settled);
    EXPECT_EQ(texts.change, "0.00");
}

// An empty ticket with no tender still settles: the tender becomes 0, a header with no lines is
// stored, and number 1 is used up.
TEST_F(SettlementTest, AnEmptyTicketSettlesAndUsesANumber) {
    EXPECT_EQ(Settle(""), SettlementResult::Settled);
    EXPECT_EQ(texts.tendered, "0");
    EXPECT_EQ(Count("select * from maintick"), 1);
    EXPECT_EQ(Count("select * from tick"), 0);
    EXPECT_EQ(desk.Screen().ticketNumber, "0000000000002");
}

// Writing fails because lpt1 is a directory; the PrinterError leaves nothing stored, three lines
// on the ticket and the same number on screen.
TEST_F(SettlementTest, AnUnpluggedPrinterStoresNothingAndKeepsTheTicket) {
    ThreeLines();
    fs::remove(folder.File("lpt1"));
    fs::create_directory(folder.File("lpt1"));  // cannot be written
    EXPECT_THROW(Settle("30"), PrinterError);
    EXPECT_EQ(Count("select * from maintick"), 0);
    EXPECT_EQ(desk.Ticket().LineCount(), 3);
    EXPECT_EQ(desk.Screen().ticketNumber, "0000000000001");
}

// Texts that are not amounts, or that exceed what the station can hold, are refused even with
// TenderMustCover off, before a single byte is printed.
TEST_F(SettlementTest, ATenderThatIsNotAnAmountStopsBeforePrintingOrStoring) {
    settings.TenderMustCover = false;
    ThreeLines();
    for (const char* tendered : {"abc", "-", "1e17", "999999999999999", "99999999999999999999"}) {
        EXPECT_EQ(Settle(tendered), SettlementResult::TenderNotAnAmount) << tendered;
    }
    EXPECT_EQ(folder.PrinterBytes(), "");
    EXPECT_EQ(Count("select * from maintick"), 0);
    EXPECT_EQ(desk.Ticket().LineCount(), 3);
}

// The change the window showed last may be of a tender since deleted or changed.
TEST_F(SettlementTest, TheChangeStoredAndPrintedIsTheOneOfTheTenderSettled) {
    settings.TenderMustCover = false;
    ThreeLines();
    texts = {"19.00", "", "81.00"};  // 100 typed, then deleted
    // Change is worked out again from the empty tender, so 0.00 is stored and printed, not the
    // stale 81.00.
    ASSERT_EQ(SettleTicket(folder.Sales(), settings, printer, desk, number, texts, now),
              SettlementResult::Settled);
    EXPECT_EQ(texts.change, "0.00");
    data::Query head(folder.Sales());
    head.SetSql("select * from maintick");
    head.Open();
    EXPECT_EQ(head.FieldByName("找零").AsMoney(), Money());
    EXPECT_EQ(head.FieldByName("实收").AsMoney(), Money());
    EXPECT_NE(folder.PrinterBytes().find(
                  PrintFooter("19.00", "0", "0.00", "0000000000001", "2026-04-01 09:30:15", "32")),
              std::string::npos);
}

// Change is tender minus due with two decimals, or 0.00 when the tender is short; there is no
// result when either text, or the difference, is not an amount the station holds. For example,
// 99999999999999 − 25.50 = 99999999999973.50.
TEST(ChangeText, IsTheDifferenceOfAmountsTheStationCanHold) {
    struct Case {
        const char* due;
        const char* tendered;
        std::optional<std::string> change;
    } cases[] = {
        {"25.50", "30", "4.50"},
        {"25.50", "3", "0.00"},
        {"25.50", "25.50", "0.00"},
        {"-5", "0", "5.00"},
        {"25.50", "x", std::nullopt},
        {"25.50", "-", std::nullopt},
        {"25.50", "999999999999999", std::nullopt},  // too large for an amount
        {"25.50", "1e17", std::nullopt},
        {"-900000000000000", "900000000000000", std::nullopt},  // so is the difference
        {"25.50", "99999999999999", "99999999999973.50"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChangeText(c.due, c.tendered), c.change) << c.due << " " << c.tendered;
}

TEST_F(SettlementTest, AFailedStoreLeavesNoHalfTicketAndKeepsItOnScreen) {
    ThreeLines();
    ASSERT_EQ(sqlite3_exec(folder.Sales().Handle(),
                           "create trigger no_third before insert on tick when new.序号='3' "
                           "begin select raise(abort, 'disk full'); end;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Called after the trigger was created through raw sqlite3, outside the connection's own
    // calls.
    folder.Sales().SchemaChanged();
    EXPECT_EQ(Settle("30"), SettlementResult::NotStored);
    // Stored before printing: no receipt for a sale that is not kept.
    EXPECT_EQ(folder.PrinterBytes(), "");
    EXPECT_EQ(Count("select * from maintick"), 0);
    EXPECT_EQ(Count("select * from tick"), 0);
    EXPECT_EQ(desk.Ticket().LineCount(), 3);
    EXPECT_EQ(desk.Screen().ticketNumber, "0000000000001");
    // The counter has not moved either, so number 1 is free for the next attempt.
    EXPECT_EQ(LoadNextTicketNumber(folder.Sales())->Text(), "0000000000001");
}

TEST_F(SettlementTest, APrinterFailingAfterTheReceiptLeavesTheSaleStoredAndSaysSo) {
    settings.AutoCutPaper = true;
    settings.DrawerInUse = true;
    ThreeLines();
    std::string atCommit;
    {
        // At commit time this records the bytes printed so far and moves lpt1 aside, so the
        // receipt is already out and any printing after the commit fails; returning false lets the
        // commit go ahead.
        test::AtCommit unplug(folder.Sales(), [&] {
            atCommit = folder.PrinterBytes();
            fs::rename(folder.File("lpt1"), folder.File("lpt1.off"));
            fs::create_directory(folder.File("lpt1"));  // cannot be written
            return false;
        });
        try {
            Settle("30");
            ADD_FAILURE() << "the printer failure was not reported";
        } catch (const PrinterFailedAfterSettlement& e) {
            EXPECT_EQ(e.settled, SettlementResult::Settled);
        }
    }
    // The receipt had printed whole when the sale was committed.
    const std::string footer =
        PrintFooter("19.00", "30", "11.00", "0000000000001", "2026-04-01 09:30:15", "32");
    ASSERT_GE(atCommit.size(), footer.size());
    EXPECT_EQ(atCommit.substr(atCommit.size() - footer.size()), footer);
    // lpt1.off holds exactly what had been printed at commit time, so nothing reached the printer
    // after it.
    EXPECT_EQ(test::ReadFileBytes(folder.File("lpt1.off")), atCommit);  // nothing after it
    EXPECT_EQ(Count("select * from maintick"), 1);
    EXPECT_EQ(Count("select * from tick"), 3);
    EXPECT_EQ(desk.Ticket().LineCount(), 0);
    EXPECT_EQ(desk.Screen().ticketNumber, "0000000000002");
    EXPECT_EQ(LoadNextTicketNumber(folder.Sales())->Text(), "0000000000002");
}

TEST_F(SettlementTest, ACommitThatFailsAfterTheReceiptStoresNothingAndKeepsTheTicket) {
    ThreeLines();
    {
        // Returning true makes the commit fail once the receipt has already printed.
        test::AtCommit refuse(folder.Sales(), [] { return true; });
        EXPECT_EQ(Settle("30"), SettlementResult::NotStored);
    }
    EXPECT_EQ(Count("select * from maintick"), 0);
    EXPECT_EQ(Count("select * from tick"), 0);
    EXPECT_EQ(desk.Ticket().LineCount(), 3);
    EXPECT_EQ(desk.Screen().ticketNumber, "0000000000001");
    // Once the file takes it again, the same ticket settles.
    EXPECT_EQ(Settle("30"), SettlementResult::Settled);
    EXPECT_EQ(Count("select * from maintick"), 1);
}

TEST_F(SettlementTest, InInstantModeLinesThePrinterMissedPrintBeforeTheFooter) {
    settings.PrintMode = "即时打印";
    Scan("A");
    fs::rename(folder.File("lpt1"), folder.File("lpt1.off"));
    fs::create_directory(folder.File("lpt1"));
    desk.Screen().codeField = "B";
    // B is still added to the ticket, as the 15.00 total shows, even though printing it throws.
    EXPECT_THROW(desk.ResolveGoodsCode(windows), PrinterError);
    fs::remove(folder.File("lpt1"));
    fs::rename(folder.File("lpt1.off"), folder.File("lpt1"));
    const std::string before = folder.PrinterBytes();
    ASSERT_EQ(Settle("20"), SettlementResult::Settled);
    const std::string header = PrintHeader("32", "恒远超市", "人民路88号", "88886666");
    EXPECT_EQ(folder.PrinterBytes().substr(before.size()),
              PrintItemLine("牛奶", "12.50", "1", "12.50", "32") +
                  PrintFooter("15.00", "20", "5.00", "0000000000001", "2026-04-01 09:30:15", "32") +
                  header);
}

// With the Ticknum row deleted, the ticket is still stored, but the result reports that the
// counter could not be advanced; the screen moves on to number 2 all the same.
TEST_F(SettlementTest, WithoutACounterRowTheTicketIsStoredAndTheProgramMustEnd) {
    data::Query q(folder.Sales());
    q.SetSql("delete from Ticknum");
    q.Exec();
    ThreeLines();
    EXPECT_EQ(Settle("30"), SettlementResult::SettledWithoutCounter);
    EXPECT_EQ(Count("select * from maintick"), 1);
    EXPECT_EQ(desk.Screen().ticketNumber, "0000000000002");
}

TEST_F(SettlementTest, ARecalledTicketIsStoredUnderItsHeldNumberAndLeavesAGap) {
    // Held earlier as ticket 1; the counter has moved on to 2 since.
    ThreeLines();
    // The hold tables get a header and one line under number 1, as though this ticket had been
    // held and then recalled.
    data::Query held(folder.Sales());
    held.SetSql("select top 1 * from tempMTick");
    held.Open();
    held.Append();
    held.SetField("发票编号", "0000000000001");
    held.Post();
    held.SetSql("select top 10 * from temptick");
    held.Open();
    held.Append();
    held.SetField("发票编号", "0000000000001");
    held.Post();
    // 2 is the number reserved for this sale, while the ticket is stored under its held number 1.
    number.counter = 2;
    desk.Ticket().RecalledFromHold = true;
    ASSERT_EQ(Settle("30"), SettlementResult::Settled);
    // Settling a recalled ticket removes its rows from both hold tables.
    EXPECT_EQ(Count("select * from tempMtick"), 0);
    EXPECT_EQ(Count("select * from temptick"), 0);
    EXPECT_EQ(Count("select * from maintick where 发票编号 like '%0001'"), 1);
    EXPECT_FALSE(desk.Ticket().RecalledFromHold);
    // Number 2 was reserved and is never used; the next ticket is 3.
    EXPECT_EQ(desk.Screen().ticketNumber, "0000000000003");
    EXPECT_EQ(LoadNextTicketNumber(folder.Sales())->Text(), "0000000000003");
}

TEST_F(SettlementTest, TheChangeIsTheDifferenceWhenMoreWasGiven) {
    struct Case {
        const char* due;
        const char* tendered;
        std::optional<std::string> change;
    } cases[] = {{"25.50", "3", "0.00"},      {"25.50", "30", "4.50"},
                 {"25.50", "25.5", "0.00"},   {"0.00", "0", "0.00"},
                 {"-10.00", "-5", "5.00"},    {"25.50", "3a", std::nullopt},
                 {"25.50", "-", std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(ChangeText(c.due, c.tendered), c.change) << c.tendered;
}

// A station killed at any moment of a long run of settlements never leaves a
// header without all its lines, a line without its header, or a counter
// behind a stored number.
TEST(SettlementKill, NoHalfTicketAfterAKillAtAnyMoment) {
    test::StationFolder folder;
    SeedGoods(folder.Goods());
    // Closed before the fork, so that no open database handles are carried across it into both
    // processes.
    folder.Databases().goods.Close();
    folder.Databases().sales.Close();
    // A fixed seed gives the same kill delays, 20 to 80 ms, on every run.
    std::mt19937 random(5);
    std::uniform_int_distribution<int> delayUs(0, 60000);
    for (int round = 0; round < 8; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child opens its own connections and settles tickets without end until it is killed;
        // ticket n has n % 4 + 1 lines, alternating A and B.
        if (child == 0) {
            data::StationDatabases dbs;
            data::OpenStationDatabases(dbs, folder.Dir());
            StationSettings settings;
            settings.PrintMode = "结算打印";
            settings.TenderMustCover = false;
            CustomerDisplay display;
            ReceiptPrinter printer(settings, folder.Dir());
            SaleDesk desk(dbs.goods, settings, printer, display);
            NoWindows windows;
            TicketNumber number = *LoadNextTicketNumber(dbs.sales);
            for (;;) {
                desk.Screen().ticketNumber = number.Text();
                // Ticket n has n % 4 + 1 lines.
                for (int i = 0; i <= number.counter % 4; ++i) {
                    desk.Screen().codeField = i % 2 == 0 ? "A" : "B";
                    desk.ResolveGoodsCode(windows);
                }
                PaymentTexts texts{desk.Ticket().TicketTotal.Format00(), "100", "0"};
                // The result is ignored; only what reaches the database is checked.
                SettleTicket(dbs.sales, settings, printer, desk, number, texts, DateTime::Now());
            }
        }
        usleep(static_cast<useconds_t>(delayUs(random)) + 20000);
        // SIGKILL gives the child no chance to finish or clean up, so any transaction in progress
        // is cut off.
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);

        data::StationDatabases dbs;
        data::OpenStationDatabases(dbs, folder.Dir());
        data::Query q(dbs.sales);
        // The left join gives one row per stored line, or a single row with null line fields for a
        // header that has no lines.
        q.SetSql(
            "select a.*,b.* from maintick as a left join tick as b on (a.发票编号=b.发票编号)");
        q.Open();
        std::map<std::string, int> lines;
        for (; !q.Eof(); q.Next()) {
            int& n = lines[q.FieldByName("发票编号").AsText()];
            // A null in this field means the header had no matching line, so that header counts 0.
            if (!q.FieldAt(8).IsNull())
                ++n;
        }
        std::int64_t highest = 0;
        for (const auto& [ticket, count] : lines) {
            std::int64_t counter = std::stoll(ticket);
            highest = std::max(highest, counter);
            // Each stored header must have exactly the n % 4 + 1 lines its number implies.
            EXPECT_EQ(count, counter % 4 + 1) << "ticket " << ticket << " in round " << round;
        }
        // No line may exist without its header.
        q.SetSql("select * from tick where 发票编号 not in (select 发票编号 from maintick)");
        q.Open();
        EXPECT_EQ(q.RecordCount(), 0) << "lines without a header in round " << round;
        // The counter must be past every stored number, so no number can be handed out twice.
        EXPECT_GE(LoadNextTicketNumber(dbs.sales)->counter, highest + 1);
        dbs.goods.Close();
        dbs.sales.Close();
    }
}

}  // namespace
}  // namespace pos
