// The sales chart worked out without a window: every day of the span on the
// axis, and no profit on a day without sales.
#include "backoffice/sales_chart_plan.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace pos {
namespace {

DateTime Day(int y, int m, int d) {
    return DateTime::FromCivil(y, m, d);
}

// A day whose figures are marked as found, with quantity 1 and the given sales and profit. The
// texts must parse, because the parse result is dereferenced.
DaySales Sold(DateTime day, const char* sales, const char* profit) {
    return {day, {true, *Money::Parse(sales), 1, *Money::Parse(profit)}};
}
// Default figures, which the plan treats as a day with nothing sold.
DaySales NothingSold(DateTime day) {
    return {day, {}};
}

using Runs = std::vector<std::vector<ProfitPoint>>;

TEST(SalesChartPlan, MissingAndEmptyDaysAreZeroBarsAndBreakTheProfitLine) {
    // 03-03 is not given at all; 03-04 and the last day, 03-06, sold nothing.
    const std::vector<DaySales> days = {
        Sold(Day(2026, 3, 1), "10", "2"), Sold(Day(2026, 3, 2), "20.5", "5"),
        NothingSold(Day(2026, 3, 4)),     Sold(Day(2026, 3, 5), "30", "7.25"),
        NothingSold(Day(2026, 3, 6)),
    };
    // The axis has one slot per calendar day from the first given day to the last. Missing and
    // empty days get zero bars and split the profit line into runs of (slot, profit) points. The
    // amount axis ticks from 0 to 30 in steps of 10.
    const SalesChartPlan plan = PlanSalesChart(days, 16);
    EXPECT_EQ(plan.firstDay, Day(2026, 3, 1));
    EXPECT_EQ(plan.lastDay, Day(2026, 3, 6));
    EXPECT_EQ(plan.sales, (std::vector<double>{10, 20.5, 0, 0, 30, 0}));
    EXPECT_EQ(plan.profitRuns, (Runs{{{0, 2}, {1, 5}}, {{4, 7.25}}}));
    ASSERT_EQ(plan.dayLabels.size(), 6u);
    // A day that was never given still gets a label at its slot.
    EXPECT_EQ(plan.dayLabels[2], (DayLabel{2, "03-03"}));
    EXPECT_EQ(plan.amounts.TickTexts(), (std::vector<std::string>{"0", "10", "20", "30"}));
}

TEST(SalesChartPlan, DaysInAnyOrderAndWithTimesLandOnTheirDates) {
    std::vector<DaySales> days = {
        Sold(Day(2026, 3, 3).AddSeconds(3600 * 15), "3", "1"),
        Sold(Day(2026, 3, 1), "1", "0.5"),
        NothingSold(Day(2026, 3, 2)),
    };
    // Days are sorted, and a time later in the day still lands in its own date's slot, here the
    // third.
    const SalesChartPlan plan = PlanSalesChart(days, 16);
    EXPECT_EQ(plan.firstDay, Day(2026, 3, 1));
    EXPECT_EQ(plan.lastDay, Day(2026, 3, 3));
    EXPECT_EQ(plan.sales, (std::vector<double>{1, 0, 3}));
    EXPECT_EQ(plan.profitRuns, (Runs{{{0, 0.5}}, {{2, 1}}}));
}

TEST(SalesChartPlan, ALossOrARefundReachesBelowZero) {
    const SalesChartPlan plan = PlanSalesChart(
        {Sold(Day(2026, 3, 1), "800", "-120"), Sold(Day(2026, 3, 2), "-50", "-10")}, 16);
    // Negative profit stays in the runs, and negative sales pull the amount axis down to -200.
    EXPECT_EQ(plan.profitRuns, (Runs{{{0, -120}, {1, -10}}}));
    EXPECT_EQ(plan.amounts.TickTexts(),
              (std::vector<std::string>{"-200", "0", "200", "400", "600", "800"}));
}

TEST(SalesChartPlan, NoDaysNoSalesStillHaveAScale) {
    // With no days at all, every list is empty.
    const SalesChartPlan none = PlanSalesChart({}, 16);
    EXPECT_TRUE(none.sales.empty());
    EXPECT_TRUE(none.profitRuns.empty());
    EXPECT_TRUE(none.dayLabels.empty());
    const SalesChartPlan quiet =
        PlanSalesChart({NothingSold(Day(2026, 3, 1)), NothingSold(Day(2026, 3, 2))}, 16);
    EXPECT_EQ(quiet.sales, (std::vector<double>{0, 0}));
    EXPECT_TRUE(quiet.profitRuns.empty());
    // With only empty days, sales are zeros, there are no profit runs, and the axis maximum is 1
    // rather than zero.
    EXPECT_EQ(quiet.amounts.maximum, 1);
}

}  // namespace
}  // namespace pos
