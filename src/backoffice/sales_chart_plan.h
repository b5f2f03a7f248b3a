#pragma once

#include <vector>

#include "backoffice/chart_axes.h"
#include "backoffice/daily_sales.h"

namespace pos {

// The profit of one day of the chart.
struct ProfitPoint {
    int dayIndex = 0;
    double profit = 0;
    bool operator==(const ProfitPoint&) const = default;
};

// What the sales chart draws, worked out without a window: one bar per day of
// the span, the profit as lines over consecutive days with sales, the day
// labels and the amount scale.
struct SalesChartPlan {
    DateTime firstDay;
    DateTime lastDay;
    std::vector<double> sales;  // one per day of the span; 0 on a day without sales
    // A day without sales has no profit: the line breaks there instead of
    // falling to zero as if the day had sold at cost.
    std::vector<std::vector<ProfitPoint>> profitRuns;
    std::vector<DayLabel> dayLabels;
    AmountAxisScale amounts;
};

// The plan of the days given, which need not be complete or in order: every
// day from the earliest to the latest is on the chart, a missing one as a day
// without sales.
SalesChartPlan PlanSalesChart(const std::vector<DaySales>& days, int maxDayLabels);

}  // namespace pos
