// Holding the desk's ticket as one operation: stored, desk emptied, next
// number shown, the end of the ticket printed; and what a failure leaves.
#include "tickets/ticket_hold.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "data/connection.h"
#include "data/database_error.h"
#include "data/query.h"
#include "platform/customer_display.h"
#include "sale/sale_desk.h"
#include "support/station_folder_fixture.h"

namespace pos {
namespace {

// Fixture with one priced line, 5.00 in total, on the desk under ticket A…07, in instant print
// mode with auto-cut. The tests below show that counter 7 gives the text "A0000000000007" that
// HeldRows looks for.
class TicketHoldTest : public ::testing::Test {
protected:
    TicketHoldTest() {
        settings.PrintMode = std::string(kPrintInstantly);
        settings.AutoCutPaper = true;
        settings.PrinterWidth = "40";
        settings.CompanyName = "好又多超市";
        // The screen starts out showing the number the hold stores under, so the failure test can
        // check that it stays unchanged.
        desk.Screen().ticketNumber = number.Text();
        desk.Ticket().Add({"", "G1", "可口可乐", "瓶", "￥2.50", "2", "5.00"}, "1.00");
        desk.Ticket().TicketTotal = *Money::Parse("5.00");
        desk.Screen().totalDisplay = "￥5.00";
        // The lines are on the paper already, as in instant mode.
        desk.Ticket().MarkPrinted(0);
    }

    // Counts the rows in the given table whose 发票编号 equals ticket A…07's number: header rows in
    // tempMtick, line rows in temptick.
    int HeldRows(const std::string& table) {
        data::Query q(folder.Sales());
        q.SetSql("select * from " + table + " where 发票编号=:x");
        q.SetParam("x", "A0000000000007");
        q.Open();
        return q.RecordCount();
    }

    // Members are constructed in this order, so it matters: printer takes settings and folder, and
    // desk takes printer and display. Moving one of these below its user would hand it an
    // unconstructed object.
    test::StationFolder folder;
    StationSettings settings;
    test::TempDir devices;
    // Maps each display port number to a path ttyS<port> inside the temporary devices directory.
    CustomerDisplay display{[this](int port) { return devices / ("ttyS" + std::to_string(port)); }};
    ReceiptPrinter printer{settings, folder.Dir()};
    SaleDesk desk{folder.Goods(), settings, printer, display};
    TicketNumber number{"A", 7};
    DateTime now = *DateTime::Parse("2026-12-14 09:30:00");
};

TEST_F(TicketHoldTest, StoresEmptiesTheDeskMovesTheNumberOnAndEndsTheTicketOnPaper) {
    EXPECT_EQ(HoldTicket(folder.Sales(), printer, desk, number, now), HoldResult::Stored);

    EXPECT_EQ(HeldRows("tempMtick"), 1);
    EXPECT_EQ(HeldRows("temptick"), 1);
    EXPECT_TRUE(desk.Ticket().IsEmpty());
    EXPECT_EQ(desk.Screen().totalDisplay, "￥0.00");
    EXPECT_EQ(number.counter, 8);
    EXPECT_EQ(desk.Screen().ticketNumber, "A0000000000008");
    // The line was already marked printed, so the ticket end must be the only output; printing the
    // line again would make the bytes differ.
    EXPECT_EQ(folder.PrinterBytes(), printer.TicketEndBytes());
    // The ticket-end output is checked to contain the two bytes 1B 40.
    EXPECT_NE(printer.TicketEndBytes().find("\x1B\x40"), std::string::npos);
}

// The printer's file is removed and the device is pointed at a path that does not exist. The
// exception carries HoldResult::Stored, and the checks after it show that the rows, the emptied
// desk and the new number all remain.
TEST_F(TicketHoldTest, APrinterThatIsGoneFailsAfterTheHoldIsDone) {
    std::filesystem::remove(folder.File("lpt1"));
    settings.PrinterDevice = (folder.Dir() / "no-printer-here").string();

    try {
        HoldTicket(folder.Sales(), printer, desk, number, now);
        // Reached only if HoldTicket returns normally; any other exception type also fails the
        // test by escaping.
        FAIL() << "the printer failure was not reported";
    } catch (const PrinterFailedAfterHold& e) {
        EXPECT_EQ(e.held, HoldResult::Stored);
    }
    EXPECT_EQ(HeldRows("tempMtick"), 1);
    EXPECT_TRUE(desk.Ticket().IsEmpty());
    EXPECT_EQ(desk.Screen().ticketNumber, "A0000000000008");
}

// Dropping temptick makes storing the lines fail. The ticket's header row must not stay behind
// either, and the desk, the counter, the screen and the paper must all be left as they were.
TEST_F(TicketHoldTest, ADatabaseFailureStoresNothingAndLeavesTheTicketOnTheDesk) {
    ASSERT_EQ(
        sqlite3_exec(folder.Sales().Handle(), "drop table temptick", nullptr, nullptr, nullptr),
        SQLITE_OK);
    folder.Sales().SchemaChanged();

    EXPECT_THROW(HoldTicket(folder.Sales(), printer, desk, number, now), data::DatabaseError);

    // tempMtick still exists but has no row, so the header is not kept when the lines could not be
    // stored.
    EXPECT_EQ(HeldRows("tempMtick"), 0);
    EXPECT_EQ(desk.Ticket().LineCount(), 1);
    EXPECT_EQ(number.counter, 7);
    EXPECT_EQ(desk.Screen().ticketNumber, "A0000000000007");
    EXPECT_EQ(folder.PrinterBytes(), "");
}

}  // namespace
}  // namespace pos
