#pragma once

#include <QDialog>
#include <vector>

#include "backoffice/daily_sales.h"
#include "backoffice/sales_chart_plan.h"

class QBarSet;
class QCategoryAxis;
class QChartView;
class QLineSeries;
class QValueAxis;

namespace pos {

// The daily sales of a span as bars, and the profit as a line over them; the
// figures are those of each day's daily report. What is drawn where comes from
// PlanSalesChart.
class SalesChartWindow : public QDialog {
    Q_OBJECT
public:
    SalesChartWindow(std::vector<DaySales> days, QWidget* parent = nullptr);

    const std::vector<DaySales>& Days() const { return days_; }
    const SalesChartPlan& Plan() const { return plan_; }

    QChartView* chartView;
    QBarSet* salesBars;                     // 销售额, one value per day of the span
    std::vector<QLineSeries*> profitLines;  // 利润, one line per run of days with sales
    QCategoryAxis* dayAxis;                 // the bars at 0, 1, …; labels on some days
    QValueAxis* amountAxis;

private:
    std::vector<DaySales> days_;
    SalesChartPlan plan_;
};

}  // namespace pos
