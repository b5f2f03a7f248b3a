// The daily figures of a span, as the chart and the sales export show them:
// for every day exactly what that day's report says.
#include "backoffice/daily_sales.h"

#include <gtest/gtest.h>

#include <chrono>

#include "backoffice/back_office_rows.h"
#include "support/station_folder_fixture.h"

namespace pos {
namespace {

using test::AddTicket;

// Midnight unless the hour, minute and second are given.
DateTime At(int y, int m, int d, int h = 0, int min = 0, int s = 0) {
    return DateTime::FromCivil(y, m, d, h, min, s);
}

// The span from 2026-02-28 15:00 to 2026-03-04 gives five whole days. The start's day counts from
// midnight and the end day is included, so A01 at 23:59:59 lands on 02-28 and A05 at midnight
// lands on 03-04.
TEST(DailySalesOfSpan, EachDayIsWhatItsDailyReportSays) {
    test::StationFolder folder;
    data::Connection& sales = folder.Sales();
    // Amounts of distinct bits, so each sum tells which tickets it counted.
    AddTicket(sales, "A01", "1", At(2026, 2, 28, 23, 59, 59), {{"G1", "可乐", 1, "1", "0.1"}});
    AddTicket(sales, "A02", "2", At(2026, 3, 1), {{"G1", "可乐", 2, "2", "0.2"}});
    AddTicket(sales, "A03", "4", At(2026, 3, 1, 12),
              {{"G1", "可乐", 1.5, "4", "0.4"}, {"G2", "苹果", 0.25, "0", "0.8"}});
    AddTicket(sales, "A04", "8", At(2026, 3, 3, 23, 59, 59), {});  // a ticket without lines
    AddTicket(sales, "A05", "16", At(2026, 3, 4), {{"G1", "可乐", 1, "16", "1.6"}});
    AddTicket(sales, "H01", "32", At(2026, 3, 2), {{"G1", "可乐", 1, "32", "3.2"}}, /*held=*/true);

    const std::vector<DaySales> days = DailySalesOfSpan(sales, At(2026, 2, 28, 15), At(2026, 3, 4));
    ASSERT_EQ(days.size(), 5u);
    for (std::size_t i = 0; i < days.size(); ++i) {
        const DateTime day = At(2026, 2, 28).AddDays(static_cast<std::int64_t>(i));
        SCOPED_TRACE(day.ShortDate());
        EXPECT_EQ(days[i].day, day);
        // Each day must match DailyReport for the same date field by field, found included.
        const SalesFigures report = DailyReport(sales, day);
        EXPECT_EQ(days[i].figures.found, report.found);
        EXPECT_EQ(days[i].figures.SalesText(), report.SalesText());
        EXPECT_EQ(days[i].figures.QuantityText(), report.QuantityText());
        EXPECT_EQ(days[i].figures.ProfitText(), report.ProfitText());
    }
    // Day 1 is 03-01. A02 and A03 give sales 2+4=6, quantity 2+1.5+0.25=3.75 and profit
    // 0.2+0.4+0.8=1.40.
    EXPECT_EQ(days[1].figures.SalesText(), "6.00");
    EXPECT_EQ(days[1].figures.QuantityText(), "3.75");
    EXPECT_EQ(days[1].figures.ProfitText(), "1.40");
    EXPECT_FALSE(days[2].figures.found);  // the held ticket is not a sale
    // Day 3 holds A04 alone, and its 8 counts although it has no lines.
    EXPECT_EQ(days[3].figures.SalesText(), "8.00");
}

TEST(DailySalesOfSpan, AnEmptyOrReversedSpanHasNoDays) {
    test::StationFolder folder;
    EXPECT_TRUE(DailySalesOfSpan(folder.Sales(), At(2026, 3, 2), At(2026, 3, 1)).empty());
    // Only dates count, so 18:00 to 09:00 on the same day is still one day.
    EXPECT_EQ(DailySalesOfSpan(folder.Sales(), At(2026, 3, 2, 18), At(2026, 3, 2, 9)).size(), 1u);
}

// A year of a busy till: the chart's figures come at once.
TEST(DailySalesOfSpan, AYearOfTicketsIsSummedAtOnce) {
    test::StationFolder folder;
    data::Connection& sales = folder.Sales();
    // One transaction around the 10950 inserts keeps setup fast, and the commit ends it before the
    // timed read.
    test::ExecSql(sales, "begin");
    for (int day = 0; day < 365; ++day) {
        for (int t = 0; t < 30; ++t) {
            // day*100+t keeps ticket numbers unique because t stays below 100.
            const std::string number = "Y" + std::to_string(day * 100 + t);
            // Minute steps keep a day's 30 tickets between 09:00 and 09:29, all on the same date.
            AddTicket(sales, number, "10", At(2026, 1, 1, 9).AddDays(day).AddSeconds(t * 60),
                      {{"G1", "可乐", 2, "10", "1"}});
        }
    }
    test::ExecSql(sales, "commit");
    const auto started = std::chrono::steady_clock::now();
    const std::vector<DaySales> days = DailySalesOfSpan(sales, At(2026, 1, 1), At(2026, 12, 31));
    const auto took = std::chrono::steady_clock::now() - started;
    ASSERT_EQ(days.size(), 365u);
    // Day 200 holds 30 tickets of 10 at quantity 2, giving 300.00 and 60.00.
    EXPECT_EQ(days[200].figures.SalesText(), "300.00");
    EXPECT_EQ(days[200].figures.QuantityText(), "60.00");
    EXPECT_LT(took, std::chrono::milliseconds(500));
    std::cout << "[ measured ] a year of daily figures (10950 tickets) in "
              << std::chrono::duration<double, std::milli>(took).count() << " ms\n";
}

}  // namespace
}  // namespace pos
