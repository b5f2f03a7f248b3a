#pragma once

#include <QDialog>
#include <vector>

#include "backoffice/daily_sales.h"

class QBarSet;
class QChartView;
class QLineSeries;

namespace pos {

// The daily sales of a span as bars, and the profit as a line over them; the
// figures are those of each day's daily report.
class SalesChartWindow : public QDialog {
    Q_OBJECT
public:
    SalesChartWindow(std::vector<DaySales> days, QWidget* parent = nullptr);

    const std::vector<DaySales>& Days() const { return days_; }

    QChartView* chartView;
    QBarSet* salesBars;       // 销售额, one value per day
    QLineSeries* profitLine;  // 利润, one point per day

private:
    std::vector<DaySales> days_;
};

}  // namespace pos
