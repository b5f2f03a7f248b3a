/*
 * Lays out the sales chart as plain data from a list of days' figures. It finds the span from the
 * earliest to the latest day and gives each calendar day a position. Sales and profit are then
 * placed at those positions, profit is split into runs of consecutive days, and the amount scale
 * is taken from the lowest and highest values seen. Finally the day labels are spread over the
 * span.
 */
#include "backoffice/sales_chart_plan.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>

namespace pos {

SalesChartPlan PlanSalesChart(const std::vector<DaySales>& days, int maxDayLabels) {
    SalesChartPlan plan;
    if (days.empty()) {
        // With no days there is no span; the scale is built around zero alone and every list stays
        // empty.
        plan.amounts = RoundAmountScale(0, 0);
        return plan;
    }
    const auto [earliest, latest] =
        std::minmax_element(days.begin(), days.end(),
                            [](const DaySales& a, const DaySales& b) { return a.day < b.day; });
    plan.firstDay = earliest->day.DateOnly();
    plan.lastDay = latest->day.DateOnly();

    std::map<DateTime, int> indexOf;
    // Every calendar day of the span gets the next index in order, so a span of three days whose
    // middle day is absent still has three positions, the middle one staying at 0.
    for (DateTime day = plan.firstDay; day <= plan.lastDay; day = day.AddDays(1))
        indexOf.emplace(day, static_cast<int>(indexOf.size()));
    plan.sales.assign(indexOf.size(), 0);
    std::vector<std::optional<double>> profit(indexOf.size());
    for (const DaySales& d : days) {
        // A day that found nothing is left out, so it has no profit and ends any run of profit
        // lines.
        if (!d.figures.found)
            continue;
        const int i = indexOf.at(d.day.DateOnly());
        // Assigned, not added: when two entries fall on the same day, the later one in the list
        // wins.
        plan.sales[i] = d.figures.sales.ToDouble();
        profit[i] = d.figures.profit.ToDouble();
    }

    // Both extremes start at zero, so the scale always includes zero even when every amount is
    // positive.
    double lowest = 0;
    double highest = 0;
    for (std::size_t i = 0; i < profit.size(); ++i) {
        highest = std::max(highest, plan.sales[i]);
        lowest = std::min(lowest, plan.sales[i]);  // a day of refunds
        if (!profit[i]) {
            continue;
        }
        // A new run starts at the first day or after a day without profit, so profit on indices 0,
        // 1 and 3 gives the runs {0, 1} and {3}.
        if (i == 0 || !profit[i - 1])
            plan.profitRuns.emplace_back();
        plan.profitRuns.back().push_back({static_cast<int>(i), *profit[i]});
        highest = std::max(highest, *profit[i]);
        lowest = std::min(lowest, *profit[i]);
    }
    plan.amounts = RoundAmountScale(lowest, highest);
    plan.dayLabels =
        DayLabelsOfSpan(plan.firstDay, static_cast<int>(plan.sales.size()), maxDayLabels);
    return plan;
}

}  // namespace pos
