// Sales reports and the deletion of a span, on real station files.
#include "backoffice/reports.h"

#include <gtest/gtest.h>

#include "backoffice/back_office_rows.h"
#include "support/station_folder_fixture.h"

namespace pos {
namespace {

using test::AddTicket;
using test::CountRows;
using test::TicketLine;

// Shorthand for a civil date and time; hour, minute and second default to midnight.
DateTime At(int y, int m, int d, int h = 0, int min = 0, int s = 0) {
    return DateTime::FromCivil(y, m, d, h, min, s);
}

class ReportsTest : public ::testing::Test {
protected:
    data::Connection& Sales() { return folder.Sales(); }
    test::StationFolder folder;
};

// The three report fields as shown texts, compared as one value so that a failure prints all
// three.
struct Texts {
    std::string sales, quantity, profit;
    bool operator==(const Texts&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Texts& t) {
    return os << "{" << t.sales << ", " << t.quantity << ", " << t.profit << "}";
}

Texts Shown(const SalesFigures& f) {
    return {f.SalesText(), f.QuantityText(), f.ProfitText()};
}

TEST(BoundTextTest, IsTheDateAloneAtMidnightAndWithTheTimeOtherwise) {
    // The time is dropped only at exactly midnight; one second past, the full time is printed.
    EXPECT_EQ(BoundText(At(2026, 3, 1)), "2026-03-01");
    EXPECT_EQ(BoundText(At(2026, 3, 1, 23, 59, 59)), "2026-03-01 23:59:59");
    EXPECT_EQ(BoundText(At(2026, 3, 1, 0, 0, 1)), "2026-03-01 00:00:01");
}

// MonthBounds takes the year as text and a zero-based month index. It returns the first day at
// midnight and the last second of the last day, with leap years included. A year that is not in
// digits throws ConversionError.
TEST(MonthBoundsTest, RunFromTheFirstToTheLastSecondOfTheMonth) {
    struct Case {
        const char* year;
        int monthIndex;
        const char* from;
        const char* to;
    };
    const Case cases[] = {
        {"2026", 0, "2026-01-01", "2026-01-31 23:59:59"},
        {"2026", 1, "2026-02-01", "2026-02-28 23:59:59"},
        {"2028", 1, "2028-02-01", "2028-02-29 23:59:59"},  // a leap year
        {"2026", 3, "2026-04-01", "2026-04-30 23:59:59"},
        {"2026", 11, "2026-12-01", "2026-12-31 23:59:59"},  // 十二月 ends with the year
    };
    for (const Case& c : cases) {
        auto [from, to] = MonthBounds(c.year, c.monthIndex);
        EXPECT_EQ(from, c.from) << c.year << " " << c.monthIndex;
        EXPECT_EQ(to, c.to) << c.year << " " << c.monthIndex;
    }
    EXPECT_THROW(MonthBounds("二〇二六", 11), ConversionError);
}

TEST_F(ReportsTest, TwoTicketsOfADaySumTheirAmountsDueAndTheirLines) {
    AddTicket(Sales(), "A01", "12.5", At(2026, 3, 10, 9), {{"G1", "可乐", 1, "12.5", "2.25"}});
    AddTicket(Sales(), "A02", "3.25", At(2026, 3, 10, 18), {{"G2", "苹果", 2.5, "3.25", "0.75"}});
    // Just outside the day on both sides.
    AddTicket(Sales(), "A00", "100", At(2026, 3, 9, 23, 59, 59), {{"G1", "可乐", 7, "100"}});
    AddTicket(Sales(), "A03", "100", At(2026, 3, 11, 0, 0, 1), {{"G1", "可乐", 7, "100"}});

    // Sales of 12.5 + 3.25 = 15.75 come from the amounts due, while quantity 1 + 2.5 = 3.5 and
    // profit 2.25 + 0.75 = 3.00 come from the lines. A00 and A03, one second outside each end, add
    // nothing.
    SalesFigures day = DailyReport(Sales(), At(2026, 3, 10));
    EXPECT_EQ(Shown(day), (Texts{"15.75", "3.50", "3.00"}));
    EXPECT_EQ(day.sales, ToMoney("15.75"));
    EXPECT_DOUBLE_EQ(day.quantity, 3.5);
}

TEST_F(ReportsTest, NothingFoundShowsABareZeroInEveryField) {
    AddTicket(Sales(), "A01", "12.5", At(2026, 3, 10, 9), {{"G1", "可乐", 1, "12.5", "1"}});
    const Texts zero{"0", "0", "0"};
    // When nothing is found, every field shows a bare "0" in all three reports. A found but zero
    // sum shows "0.00" instead, as the next test shows.
    EXPECT_EQ(Shown(DailyReport(Sales(), At(2026, 3, 12))), zero);
    EXPECT_EQ(Shown(MonthlyReport(Sales(), "2026", 3)), zero);
    EXPECT_EQ(
        Shown(GoodsSalesReport(Sales(), "", "", At(2026, 3, 11), At(2026, 3, 11, 23, 59, 59))),
        zero);
    EXPECT_EQ(
        Shown(GoodsSalesReport(Sales(), "G9", "", At(2026, 3, 10), At(2026, 3, 10, 23, 59, 59))),
        zero);
}

TEST_F(ReportsTest, ATicketWithoutLinesCountsItsAmountButNoQuantity) {
    AddTicket(Sales(), "A01", "8", At(2026, 3, 10, 9), {});
    // The amount due of 8 counts even though the ticket has no lines, so quantity and profit are
    // found zeros and shown as "0.00".
    EXPECT_EQ(Shown(DailyReport(Sales(), At(2026, 3, 10))), (Texts{"8.00", "0.00", "0.00"}));
    // The per-goods report works on lines: a ticket without any yields nothing.
    EXPECT_EQ(
        Shown(GoodsSalesReport(Sales(), "", "", At(2026, 3, 10), At(2026, 3, 10, 23, 59, 59))),
        (Texts{"0", "0", "0"}));
}

TEST_F(ReportsTest, EveryTicketCountsInExactlyOneDayAndOneMonth) {
    // Amounts of distinct bits, so each sum tells which tickets it counted.
    AddTicket(Sales(), "A01", "1", At(2026, 2, 28, 23, 59, 59), {{"G1", "可乐", 1, "1"}});
    // Amounts are powers of two, so each sum tells exactly which tickets were counted.
    AddTicket(Sales(), "A02", "2", At(2026, 3, 1), {{"G1", "可乐", 1, "2"}});
    AddTicket(Sales(), "A03", "4", At(2026, 3, 2), {{"G1", "可乐", 1, "4"}});
    AddTicket(Sales(), "A04", "8", At(2026, 3, 31, 23, 59, 59), {{"G1", "可乐", 1, "8"}});
    AddTicket(Sales(), "A05", "16", At(2026, 4, 1), {{"G1", "可乐", 1, "16"}});

    struct DayCase {
        DateTime day;
        const char* sales;
    };
    const DayCase days[] = {
        {At(2026, 2, 28), "1.00"}, {At(2026, 3, 1), "2.00"},  {At(2026, 3, 2), "4.00"},
        {At(2026, 3, 3), "0"},     {At(2026, 3, 31), "8.00"}, {At(2026, 4, 1), "16.00"},
    };
    for (const DayCase& c : days)
        EXPECT_EQ(DailyReport(Sales(), c.day).SalesText(), c.sales) << c.day.ShortDate();

    EXPECT_EQ(MonthlyReport(Sales(), "2026", 1).SalesText(), "1.00");   // 二月
    // Month index 2 gives 2 + 4 + 8 = 14: the tickets at its first midnight, inside it and at its
    // last second. It excludes the last second before the month and the first midnight after it.
    EXPECT_EQ(MonthlyReport(Sales(), "2026", 2).SalesText(), "14.00");  // 三月
    EXPECT_EQ(MonthlyReport(Sales(), "2026", 3).SalesText(), "16.00");  // 四月
}

TEST_F(ReportsTest, DecemberEndsWithTheYear) {
    AddTicket(Sales(), "A01", "1", At(2026, 12, 1), {{"G1", "可乐", 1, "1"}});
    AddTicket(Sales(), "A02", "2", At(2026, 12, 31, 23, 59, 59), {{"G1", "可乐", 1, "2"}});
    AddTicket(Sales(), "A03", "4", At(2027, 1, 1), {{"G1", "可乐", 1, "4"}});
    AddTicket(Sales(), "A04", "8", At(2027, 1, 1, 0, 0, 1), {{"G1", "可乐", 1, "8"}});
    AddTicket(Sales(), "A05", "16", At(2026, 11, 30, 23, 59, 59), {{"G1", "可乐", 1, "16"}});
    // Index 11 runs through the year's last second, giving 1 + 2 = 3. The next year's index 0
    // starts at its first midnight, giving 4 + 8 = 12. A05, one second before index 11 begins,
    // stays out.
    EXPECT_EQ(MonthlyReport(Sales(), "2026", 11).SalesText(), "3.00");
    EXPECT_EQ(MonthlyReport(Sales(), "2027", 0).SalesText(), "12.00");
}

TEST_F(ReportsTest, PerGoodsSumsTheMatchingLinesOfTheSpan) {
    AddTicket(Sales(), "A01", "99", At(2026, 3, 10, 9),
              {{"G100", "可口可乐 大装", 2, "5", "1"}, {"G200", "苹果", 1.5, "9", "3"}});
    AddTicket(Sales(), "A02", "1", At(2026, 3, 11, 23, 59, 59),
              {{"G101", "百事可乐", 1, "2.5", "0.5"}});
    AddTicket(Sales(), "A03", "1", At(2026, 3, 12), {{"G100", "可口可乐 大装", 1, "50", "5"}});

    struct Case {
        const char* code;
        const char* name;
        Texts shown;
    };
    // Sums come from line amounts, so A01's amount due of 99 never appears. The code and name
    // filters match parts of the text: "G10" takes G100 and G101, and adding a name part narrows
    // it to G101 alone. The A03 line falls after the span.
    const Case cases[] = {
        // Line amounts, not the tickets' amounts due.
        {"", "", {"16.50", "4.50", "4.50"}},
        {"G10", "", {"7.50", "3.00", "1.50"}},
        {"", "可乐", {"7.50", "3.00", "1.50"}},
        {"G10", "百事", {"2.50", "1.00", "0.50"}},
        {"g200", "", {"9.00", "1.50", "3.00"}},  // codes compare without regard to case
        {"G3", "", {"0", "0", "0"}},
    };
    for (const Case& c : cases) {
        SalesFigures f =
            GoodsSalesReport(Sales(), c.code, c.name, At(2026, 3, 10), At(2026, 3, 11, 23, 59, 59));
        EXPECT_EQ(Shown(f), c.shown) << c.code << " / " << c.name;
    }
}

class DeleteSpanTest : public ReportsTest {
protected:
    void SetUp() override {
        // B01 lies one second before the span, B02 at its first midnight with two lines, B03 at
        // its last second with three lines, and B04 at the midnight after the span.
        AddTicket(Sales(), "B01", "1", At(2026, 3, 9, 23, 59, 59), {{"G1", "可乐", 1, "1"}});
        AddTicket(Sales(), "B02", "1", At(2026, 3, 10),
                  {{"G1", "可乐", 1, "1"}, {"G2", "苹果", 1, "1"}});
        AddTicket(Sales(), "B03", "1", At(2026, 3, 11, 23, 59, 59),
                  {{"G1", "可乐", 1, "1"}, {"G2", "苹果", 1, "1"}, {"G3", "梨", 1, "1"}});
        AddTicket(Sales(), "B04", "1", At(2026, 3, 12), {{"G1", "可乐", 1, "1"}});
        // Held tickets inside the span are not settled sales.
        AddTicket(Sales(), "H01", "1", At(2026, 3, 10, 12), {{"G1", "可乐", 1, "1"}}, true);
        // A held ticket that reuses the number B02. Held tickets are not in maintick or tick:
        // before any deletion there are four tickets and seven lines (1 + 2 + 3 + 1).
        AddTicket(Sales(), "B02", "1", At(2026, 3, 11, 12), {{"G1", "可乐", 1, "1"}}, true);
    }
    std::vector<std::string> Tickets() {
        return test::ColumnTexts(Sales(), "select * from maintick order by 发票编号", "发票编号");
    }
    std::vector<std::string> LineTickets() {
        return test::ColumnTexts(Sales(), "select * from tick order by 发票编号", "发票编号");
    }
};

TEST_F(DeleteSpanTest, RemovesExactlyTheTicketsOfTheSpanWithAllTheirLines) {
    RangeDeletion result = DeleteSalesOfSpan(Sales(), At(2026, 3, 10), At(2026, 3, 11, 23, 59, 59));
    EXPECT_EQ(result.outcome, RangeDeletion::Outcome::Deleted);
    // Only B02 and B03 are deleted, with their five lines.
    EXPECT_EQ(result.tickets, 2);
    EXPECT_EQ(Tickets(), (std::vector<std::string>{"B01", "B04"}));
    EXPECT_EQ(LineTickets(), (std::vector<std::string>{"B01", "B04"}));
    // Both held tickets survive in tempMtick and temptick, even though they lie inside the span
    // and one shares the number B02.
    EXPECT_EQ(CountRows(Sales(), "tempMtick"), 2);
    EXPECT_EQ(CountRows(Sales(), "temptick"), 2);
}

TEST_F(DeleteSpanTest, DeletesTheTicketsTheDailyReportsOfItsDaysCount) {
    // B04, at midnight after the span, belongs to the next day, not to the span.
    Money counted;
    for (DateTime day = At(2026, 3, 10); day <= At(2026, 3, 11); day = day.AddDays(1))
        counted += DailyReport(Sales(), day).sales;
    // The two days' reports count only B02 and B03, 1 + 1 = 2, the same tickets the deletion then
    // removes.
    ASSERT_EQ(counted, ToMoney("2"));
    RangeDeletion result = DeleteSalesOfSpan(Sales(), At(2026, 3, 10), At(2026, 3, 11, 23, 59, 59));
    EXPECT_EQ(result.tickets, 2);
    EXPECT_EQ(Tickets(), (std::vector<std::string>{"B01", "B04"}));
    EXPECT_EQ(DailyReport(Sales(), At(2026, 3, 12)).SalesText(), "1.00");
}

TEST_F(DeleteSpanTest, ASpanWithoutTicketsDeletesNothing) {
    RangeDeletion result = DeleteSalesOfSpan(Sales(), At(2026, 3, 13), At(2026, 3, 20, 23, 59, 59));
    // Failed carries the database's message, and every ticket and all seven lines remain, so
    // deletions made before the abort are undone.
    EXPECT_EQ(result.outcome, RangeDeletion::Outcome::NothingInSpan);
    EXPECT_EQ(Tickets().size(), 4u);
    // Both tables keep all their rows: four tickets and seven lines.
    EXPECT_EQ(CountRows(Sales(), "tick"), 7);
}

TEST_F(DeleteSpanTest, AFailureMidwayLeavesEveryTicketWhole) {
    // The lines of the second ticket cannot be deleted; those of the first already were.
    test::ExecSql(Sales(),
                  "create trigger keep_b03 before delete on tick when old.发票编号='B03' "
                  "begin select raise(abort, 'disk full'); end");
    RangeDeletion result = DeleteSalesOfSpan(Sales(), At(2026, 3, 10), At(2026, 3, 11, 23, 59, 59));
    // Failed carries the database's message, and every ticket and all seven lines remain, so
    // deletions made before the abort are undone.
    EXPECT_EQ(result.outcome, RangeDeletion::Outcome::Failed);
    EXPECT_NE(result.error.find("disk full"), std::string::npos) << result.error;
    EXPECT_EQ(Tickets().size(), 4u);
    EXPECT_EQ(CountRows(Sales(), "tick"), 7);
}

}  // namespace
}  // namespace pos
