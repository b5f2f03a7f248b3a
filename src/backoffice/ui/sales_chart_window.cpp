#include "backoffice/ui/sales_chart_window.h"

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPen>
#include <QVBoxLayout>
#include <QValueAxis>

namespace pos {

namespace {

// "MM-dd" needs about 50 pixels with its spacing; the window's 900 give room
// for this many upright labels.
constexpr int kMostDayLabels = 16;
const QColor kSalesColor(0x4a, 0x7e, 0xbb);
const QColor kProfitColor(0xe0, 0x7b, 0x00);

}  // namespace

SalesChartWindow::SalesChartWindow(std::vector<DaySales> days, QWidget* parent)
    : QDialog(parent), days_(std::move(days)), plan_(PlanSalesChart(days_, kMostDayLabels)) {
    setObjectName("SalesChartWindow");
    const QString span = plan_.sales.empty()
                             ? QString()
                             : QString::fromStdString(plan_.firstDay.ShortDate() + " 至 " +
                                                      plan_.lastDay.ShortDate());
    setWindowTitle("销售图表 " + span);
    resize(900, 520);

    auto* chart = new QChart;
    chart->setTitle("每日销售额与利润 " + span);
    // Thousands of animated bars would hold the window up.
    chart->setAnimationOptions(QChart::NoAnimation);

    salesBars = new QBarSet("销售额");
    salesBars->setColor(kSalesColor);
    salesBars->setBorderColor(kSalesColor);
    for (double sales : plan_.sales)
        *salesBars << sales;
    auto* bars = new QBarSeries;
    bars->setBarWidth(0.8);
    bars->append(salesBars);
    chart->addSeries(bars);

    for (const std::vector<ProfitPoint>& run : plan_.profitRuns) {
        auto* line = new QLineSeries;
        line->setName("利润");
        line->setPen(QPen(kProfitColor, 2));
        line->setMarkerSize(7);
        // A lone day would be a line of no length: its point shows it.
        line->setPointsVisible(run.size() == 1);
        for (const ProfitPoint& p : run)
            line->append(p.dayIndex, p.profit);
        chart->addSeries(line);
        profitLines.push_back(line);
    }

    // Bars stand at 0, 1, …; labels sit under the days the plan names.
    dayAxis = new QCategoryAxis;
    dayAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    dayAxis->setRange(-0.5, static_cast<double>(plan_.sales.size()) - 0.5);
    dayAxis->setStartValue(-0.5);
    for (const DayLabel& label : plan_.dayLabels)
        dayAxis->append(QString::fromStdString(label.text), label.dayIndex);
    amountAxis = new QValueAxis;
    amountAxis->setRange(plan_.amounts.minimum, plan_.amounts.maximum);
    amountAxis->setTickCount(plan_.amounts.Intervals() + 1);
    amountAxis->setLabelFormat(QString::fromStdString(plan_.amounts.LabelFormat()));
    amountAxis->setTitleText("元");
    chart->addAxis(dayAxis, Qt::AlignBottom);
    chart->addAxis(amountAxis, Qt::AlignLeft);
    bars->attachAxis(dayAxis);
    bars->attachAxis(amountAxis);
    for (QLineSeries* line : profitLines) {
        line->attachAxis(dayAxis);
        line->attachAxis(amountAxis);
    }
    // One legend entry for the profit, however many pieces its line has.
    for (std::size_t i = 1; i < profitLines.size(); ++i) {
        for (QLegendMarker* marker : chart->legend()->markers(profitLines[i]))
            marker->setVisible(false);
    }

    chartView = new QChartView(chart, this);
    chartView->setObjectName("chartView");
    chartView->setRenderHint(QPainter::Antialiasing);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(chartView);
}

}  // namespace pos
