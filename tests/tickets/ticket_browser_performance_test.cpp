// Opening the ticket browser over a million settled tickets: the first ticket
// and its lines must be there at once, reading only the first rows of the list.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <iostream>
#include <string>

#include "common/number_text.h"
#include "data/connection.h"
#include "data/sqlite_handle.h"
#include "support/station_folder_fixture.h"
#include "tickets/ticket_browser.h"

namespace pos {
namespace {

constexpr int kTickets = 1000000;
constexpr int kNewestLines = 5;

std::string Number(int counter) {
    return "A" + FormatTicketCounter(counter);
}

// Header rows straight through the engine in one transaction; lines for the
// newest ticket only.
void FillSales(sqlite3* db) {
    data::ExecuteScript(db, "begin");
    data::StatementHandle header = data::Prepare(
        db,
        "insert into maintick (发票编号,应收,实收,找零,日期,发票标识,条形码,发票代码) "
        "values (?1,125000,200000,75000,'2026-04-01 10:00:00','','','')");
    for (int i = 1; i <= kTickets; ++i) {
        const std::string number = Number(i);
        sqlite3_bind_text(header.get(), 1, number.c_str(), -1, SQLITE_TRANSIENT);
        data::CheckSqlite(db, sqlite3_step(header.get()), "insert maintick");
        sqlite3_reset(header.get());
    }
    data::StatementHandle line =
        data::Prepare(db,
                      "insert into tick (发票编号,序号,商品编码,品名,单位,单价,数量,金额,利润) "
                      "values (?1,?2,'G1','商品','个',25000,1,25000,0)");
    const std::string newest = Number(kTickets);
    for (int k = 1; k <= kNewestLines; ++k) {
        sqlite3_bind_text(line.get(), 1, newest.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(line.get(), 2, std::to_string(k).c_str(), -1, SQLITE_TRANSIENT);
        data::CheckSqlite(db, sqlite3_step(line.get()), "insert tick");
        sqlite3_reset(line.get());
    }
    data::ExecuteScript(db, "commit");
}

TEST(TicketBrowserPerformance, OpensOverAMillionTicketsReadingOnlyTheFirstRows) {
    test::StationFolder folder;
    FillSales(folder.Sales().Handle());

    const auto start = std::chrono::steady_clock::now();
    TicketBrowser browser(folder.Sales());
    const std::string first = browser.CurrentNumber();
    const std::size_t lines = browser.Lines().size();
    const auto elapsed =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start);

    std::cout << "[ measured ] browser over " << kTickets << " tickets opened in "
              << elapsed.count() << " ms, " << browser.TicketList().FetchedCount()
              << " rows read\n";
    EXPECT_EQ(first, Number(kTickets));
    EXPECT_EQ(lines, static_cast<std::size_t>(kNewestLines));
    EXPECT_LT(browser.TicketList().FetchedCount(), 1000);
    // The target is 200 ms; the bound leaves room for a busy build machine.
    EXPECT_LT(elapsed.count(), 1000.0);

    // Moving and deleting stay as cheap: neither reads the whole list.
    const auto moveStart = std::chrono::steady_clock::now();
    ASSERT_TRUE(browser.MoveDown());
    ASSERT_TRUE(browser.MoveUp());
    ASSERT_TRUE(browser.DeleteCurrent());
    const auto moveElapsed =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - moveStart);
    std::cout << "[ measured ] down, up and a delete in " << moveElapsed.count() << " ms\n";
    EXPECT_EQ(browser.CurrentNumber(), Number(kTickets - 1));
    EXPECT_LT(browser.TicketList().FetchedCount(), 1000);
    EXPECT_LT(moveElapsed.count(), 1000.0);
}

}  // namespace
}  // namespace pos
