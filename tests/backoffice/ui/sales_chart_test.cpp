// The sales chart as the back office sees it: six weeks of sales opened from
// the reports page by a click, its labels read off the drawn chart.
#include <gtest/gtest.h>

#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QDateEdit>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLineSeries>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QValueAxis>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "backoffice/back_office_rows.h"
#include "backoffice/ui/console_window.h"
#include "backoffice/ui/reports_page.h"
#include "backoffice/ui/sales_chart_window.h"
#include "data/station_settings.h"
#include "platform/ui/station_application.h"
#include "support/scripted_message_boxes.h"
#include "support/station_folder_fixture.h"
#include "support/ui/modal_script.h"

namespace pos {
namespace {

using test::ModalScript;

DateTime At(int y, int m, int d, int h = 0) {
    return DateTime::FromCivil(y, m, d, h);
}

StationApplication* App() {
    return qobject_cast<StationApplication*>(QCoreApplication::instance());
}

// A label as drawn: its text and where it stands in the chart.
struct DrawnText {
    QString text;
    QRectF box;
};

std::vector<DrawnText> DrawnTexts(QChartView* view) {
    std::vector<DrawnText> texts;
    for (QGraphicsItem* item : view->scene()->items()) {
        auto* text = qgraphicsitem_cast<QGraphicsTextItem*>(item);
        if (text != nullptr && text->isVisible() && !text->toPlainText().isEmpty())
            texts.push_back({text->toPlainText(), text->sceneBoundingRect()});
    }
    return texts;
}

class SalesChartTest : public ::testing::Test {
protected:
    SalesChartTest() {
        App()->SetMessageBoxes(&boxes);
        console =
            std::make_unique<ConsoleWindow>(folder.Databases(), settings, folder.Dir(), boxes);
        console->show();
    }
    ~SalesChartTest() override {
        console.reset();
        App()->SetMessageBoxes(nullptr);
    }

    // Opens the chart of the span by the page's button and hands it to `look`.
    void OpenChart(QDate from, QDate to, const std::function<void(SalesChartWindow*)>& look) {
        ReportsPage* page = console->reportsPage;
        console->pages->setCurrentWidget(page);
        page->spanFromPicker->setDate(from);
        page->spanToPicker->setDate(to);
        ModalScript script;
        script.Then("SalesChartWindow", [&](QWidget* w) {
            auto* chart = static_cast<SalesChartWindow*>(w);
            chart->chartView->grab();  // laid out and drawn, as on the screen
            look(chart);
            chart->close();
        });
        QTest::mouseClick(page->salesChartButton, Qt::LeftButton);
        EXPECT_EQ(script.Remaining(), 0u);
    }

    test::StationFolder folder;
    test::ScriptedMessageBoxes boxes;
    StationSettings settings;
    std::unique_ptr<ConsoleWindow> console;
};

// Six weeks from Wednesday 2026-02-04 to Tuesday 2026-03-17: the shop is shut
// on Sundays, and the last day has no sales yet.
TEST_F(SalesChartTest, SixWeeksReadAsMondaysUnderTheBarsAndRoundAmounts) {
    const DateTime first = At(2026, 2, 4);
    const int dayCount = 42;
    std::map<int, double> profitOf;
    test::ExecSql(folder.Sales(), "begin");
    for (int i = 0; i < dayCount - 1; ++i) {
        const DateTime day = first.AddDays(i);
        if ((i + 3) % 7 == 0)  // 02-08 is the first Sunday
            continue;
        const std::string amount = i == 20 ? "10721.89" : std::to_string(3000 + 150 * i);
        const std::string profit = i == 20 ? "2144.38" : std::to_string(600 + 30 * i);
        profitOf[i] = std::stod(profit);
        test::AddTicket(folder.Sales(), "S" + std::to_string(i), amount.c_str(),
                        day.AddSeconds(3600 * 11),
                        {{"G1", "可乐", 1, amount.c_str(), profit.c_str()}});
    }
    test::ExecSql(folder.Sales(), "commit");
    ASSERT_EQ(profitOf.size(), 35u);

    OpenChart(QDate(2026, 2, 4), QDate(2026, 3, 17), [&](SalesChartWindow* chart) {
        // Every day of the span is a bar; Sundays and the last day stand at zero.
        ASSERT_EQ(chart->salesBars->count(), dayCount);
        EXPECT_DOUBLE_EQ(chart->salesBars->at(20), 10721.89);
        for (int sunday : {4, 11, 18, 25, 32, 39})
            EXPECT_EQ(chart->salesBars->at(sunday), 0) << sunday;
        EXPECT_EQ(chart->salesBars->at(dayCount - 1), 0);

        // The profit only on days with sales: the line breaks over Sundays and
        // ends on the last day that sold, not at zero.
        std::map<int, double> drawnProfit;
        for (QLineSeries* line : chart->profitLines) {
            for (const QPointF& p : line->points())
                drawnProfit[static_cast<int>(p.x())] = p.y();
        }
        EXPECT_EQ(drawnProfit, profitOf);
        EXPECT_EQ(chart->profitLines.size(), 7u);  // six Sundays cut the line
        ASSERT_FALSE(chart->profitLines.empty());
        EXPECT_EQ(chart->profitLines.back()->points().back(), QPointF(40, 600 + 30 * 40));

        const std::vector<DrawnText> drawn = DrawnTexts(chart->chartView);
        std::map<QString, QRectF> boxOf;
        for (const DrawnText& t : drawn) {
            boxOf[t.text] = t.box;
            EXPECT_FALSE(t.text.contains("...") || t.text.contains(QChar(0x2026)) ||
                         t.text.contains(QChar(0x22ee)))
                << "cut short: " << t.text.toStdString();
        }
        const QRectF plot = chart->chartView->chart()->plotArea();

        // The Mondays, whole and upright under their own bars, apart from each other.
        const std::vector<std::pair<int, QString>> mondays = {{5, "02-09"},  {12, "02-16"},
                                                              {19, "02-23"}, {26, "03-02"},
                                                              {33, "03-09"}, {40, "03-16"}};
        QRectF previous;
        for (const auto& [day, text] : mondays) {
            SCOPED_TRACE(text.toStdString());
            ASSERT_EQ(boxOf.count(text), 1u);
            const QRectF box = boxOf[text];
            EXPECT_GT(box.width(), box.height());
            EXPECT_GE(box.top(), plot.bottom() - 1);
            const qreal barX = chart->chartView->chart()->mapToPosition(QPointF(day, 0)).x();
            EXPECT_TRUE(box.left() <= barX && barX <= box.right()) << barX;
            EXPECT_FALSE(box.intersects(previous));
            previous = box;
        }
        EXPECT_EQ(chart->dayAxis->categoriesLabels().size(), 6);

        // Amount ticks on round numbers from zero, each on its own height.
        const QStringList ticks = {"0", "2500", "5000", "7500", "10000", "12500"};
        qreal below = plot.bottom() + 100;
        for (const QString& tick : ticks) {
            SCOPED_TRACE(tick.toStdString());
            ASSERT_EQ(boxOf.count(tick), 1u);
            EXPECT_LT(boxOf[tick].center().y(), below);
            EXPECT_LE(boxOf[tick].right(), plot.left() + 1);
            below = boxOf[tick].center().y();
        }
        EXPECT_EQ(chart->amountAxis->min(), 0);
        EXPECT_EQ(chart->amountAxis->max(), 12500);
    });
}

}  // namespace
}  // namespace pos
