#include "backoffice/ui/sales_chart_window.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

namespace pos {

SalesChartWindow::SalesChartWindow(std::vector<DaySales> days, QWidget* parent)
    : QDialog(parent), days_(std::move(days)) {
    setObjectName("SalesChartWindow");
    const QString span = days_.empty()
                             ? QString()
                             : QString::fromStdString(days_.front().day.ShortDate() + " 至 " +
                                                      days_.back().day.ShortDate());
    setWindowTitle("销售图表 " + span);
    resize(900, 520);

    salesBars = new QBarSet("销售额");
    profitLine = new QLineSeries;
    profitLine->setName("利润");
    QStringList categories;
    double highest = 0;
    double lowest = 0;
    for (std::size_t i = 0; i < days_.size(); ++i) {
        const SalesFigures& f = days_[i].figures;
        const double sales = f.sales.ToDouble();
        const double profit = f.profit.ToDouble();
        *salesBars << sales;
        profitLine->append(static_cast<double>(i), profit);
        highest = std::max({highest, sales, profit});
        lowest = std::min({lowest, sales, profit});
        // Month and day are enough under the bars; the title holds the years.
        categories << QString::fromStdString(days_[i].day.ShortDate().substr(5));
    }

    auto* bars = new QBarSeries;
    bars->append(salesBars);
    auto* chart = new QChart;
    chart->addSeries(bars);
    chart->addSeries(profitLine);
    chart->setTitle("每日销售额与利润 " + span);
    // Thousands of animated bars would hold the window up.
    chart->setAnimationOptions(QChart::NoAnimation);

    auto* dayAxis = new QBarCategoryAxis;
    dayAxis->append(categories);
    dayAxis->setLabelsAngle(-90);
    auto* amountAxis = new QValueAxis;
    amountAxis->setRange(lowest, highest > lowest ? highest * 1.05 : lowest + 1);
    amountAxis->setLabelFormat("%.2f");
    amountAxis->setTitleText("元");
    chart->addAxis(dayAxis, Qt::AlignBottom);
    chart->addAxis(amountAxis, Qt::AlignLeft);
    bars->attachAxis(dayAxis);
    bars->attachAxis(amountAxis);
    profitLine->attachAxis(dayAxis);
    profitLine->attachAxis(amountAxis);

    chartView = new QChartView(chart, this);
    chartView->setObjectName("chartView");
    chartView->setRenderHint(QPainter::Antialiasing);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(chartView);
}

}  // namespace pos
