// Goods lists and sales in and out of spreadsheets from the console window,
// by mouse clicks and typed keys: the station's own file window, the import
// window with its progress bar, the sales export and the chart.
#include <gtest/gtest.h>

#include <QBarSet>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <chrono>
#include <fstream>
#include <map>

#include "backoffice/back_office_rows.h"
#include "backoffice/reports.h"
#include "backoffice/ui/console_window.h"
#include "backoffice/ui/goods_import_dialog.h"
#include "backoffice/ui/goods_page.h"
#include "backoffice/ui/reports_page.h"
#include "backoffice/ui/sales_chart_window.h"
#include "common/gbk.h"
#include "data/station_settings.h"
#include "platform/ui/station_application.h"
#include "sheets/sheet_file.h"
#include "sheets/workbook_maker.h"
#include "support/scripted_message_boxes.h"
#include "support/station_folder_fixture.h"
#include "support/ui/modal_script.h"

namespace pos {
namespace {

namespace fs = std::filesystem;
using test::ModalScript;

// Builds a DateTime from civil fields with the time parts defaulting to zero, so At(2026, 3, 1) is
// midnight at the start of that day; the report spans and chart days below are counted from such
// midnights.
DateTime At(int y, int m, int d, int h = 0, int min = 0, int s = 0) {
    return DateTime::FromCivil(y, m, d, h, min, s);
}

// Each test gets a fresh station folder, a set of scripted message boxes and a console window that
// is already shown. Because the boxes are handed to the application, every box the code under test
// raises is recorded in boxes.Shown() and answered by the script instead of waiting for a user.
class SheetFilesTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so folder, boxes and settings already exist when the
    // console is built from them here; console is declared last for that reason.
    SheetFilesTest() {
        // qobject_cast yields null when the running application is not a StationApplication, and
        // then no boxes are installed application-wide.
        if (auto* app = qobject_cast<StationApplication*>(QCoreApplication::instance()))
            app->SetMessageBoxes(&boxes);
        console =
            std::make_unique<ConsoleWindow>(folder.Databases(), settings, folder.Dir(), boxes);
        console->show();
    }
    // The body runs before the members are destroyed, so the console goes first while boxes is
    // still installed and can still answer anything raised on closing; only then is the
    // application pointed away from boxes, which is destroyed right after.
    ~SheetFilesTest() override {
        console.reset();
        if (auto* app = qobject_cast<StationApplication*>(QCoreApplication::instance()))
            app->SetMessageBoxes(nullptr);
    }
    // Switches the console's tab widget to the page, so that page's buttons are visible before
    // they are clicked.
    void ShowPage(QWidget* page) { console->pages->setCurrentWidget(page); }
    // QTest clicks at the widget's centre when no position is given, which lands on the button's
    // caption.
    void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // The file window: the path typed into its name field, then Enter.
    static ModalScript::Action TypePath(const fs::path& path) {
        // The path is captured by value because the action runs later, inside the modal file
        // window's event loop, long after the calling expression has ended.
        return [path](QWidget* w) {
            test::TypeAndEnter(test::Child<QLineEdit>(w, "fileNameEdit"),
                               QString::fromStdString(path.string()));
        };
    }
    // Counts rows in the goods database directly rather than through the window, so it shows only
    // what the import actually committed.
    int GoodsCount() { return test::CountRows(folder.Goods(), "Goods"); }
    // The import window has read and checked its file.
    static bool Checked(QWidget* w) {
        // The summary label starts with 正在 while the file is still being read and checked, so any
        // other text means checking is done; ThenWhenReady waits on this before running the step.
        return !static_cast<GoodsImportDialog*>(w)->summaryLabel->text().startsWith("正在");
    }

    test::StationFolder folder;
    test::ScriptedMessageBoxes boxes;
    StationSettings settings;
    std::unique_ptr<ConsoleWindow> console;
};

// Builds a CSV with the six-column header and count rows with unique codes N0, N1, … and unique
// barcodes 6910000000, 6910000001, …, every row priced 1.5 to buy and 2.25 to sell, with CRLF line
// endings.
std::string ManyGoods(int count) {
    std::string text = "商品编码,条码,品名规格,单位,进价,售价\r\n";
    for (int i = 0; i < count; ++i)
        text += "N" + std::to_string(i) + ",69" + std::to_string(10000000 + i) + ",商品" +
                std::to_string(i) + ",个,1.5,2.25\r\n";
    return text;
}

// 10000 rows give the import enough work to report several progress values; the progress slot is
// connected only after checking has finished, so it records the import's own progress, not the
// reading.
TEST_F(SheetFilesTest, AGoodsListIsImportedWithItsProgressShown) {
    const fs::path file = folder.Dir() / "goods.csv";
    // Binary mode keeps the CRLF endings byte for byte as written.
    std::ofstream(file, std::ios::binary) << ManyGoods(10000);
    ShowPage(console->goodsPage);
    std::vector<int> shown;
    std::string summary;
    ModalScript script;
    // The file window is answered first; the second step waits until the import window has checked
    // the file, then reads the summary, connects to progress and clicks Import.
    script.Then("sheetFileDialog", TypePath(file))
        .ThenWhenReady("GoodsImportDialog", Checked, [&](QWidget* w) {
            auto* d = static_cast<GoodsImportDialog*>(w);
            summary = d->summaryLabel->text().toStdString();
            EXPECT_TRUE(d->problemsList->toPlainText().isEmpty());
            // The dialog is the connection's context object, so the connection is removed when the
            // dialog is destroyed.
            QObject::connect(d, &GoodsImportDialog::progressed, d,
                             [&](int percent) { shown.push_back(percent); });
            QTest::mouseClick(d->importButton, Qt::LeftButton);
        });
    // The click returns only after the modal windows it opens have closed and the import has run,
    // so every check below sees the final state.
    Click(console->goodsPage->importGoodsButton);
    EXPECT_EQ(script.Remaining(), 0u);
    EXPECT_EQ(summary, "共 10000 行商品，10000 行可以导入。");
    ASSERT_FALSE(shown.empty());
    // Progress must never go backwards, must end at exactly 100, and must include more values than
    // just the first and the last.
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_EQ(shown.back(), 100);
    EXPECT_GT(shown.size(), 3u);  // steps in between, not just the start and the end
    EXPECT_EQ(GoodsCount(), 10000);
    // Exactly one box is expected: the success message, with no warning raised during checking.
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "成功导入 10000 个商品：新增 10000 个，更新 0 个。");
}

// Cancel is pressed from inside the progress slot at the first value of 50 or more, so the import
// stops partway; an empty goods table afterwards shows that the rows already handled were not
// kept.
TEST_F(SheetFilesTest, CancelHalfWayLeavesTheGoodsFileAsItWas) {
    const fs::path file = folder.Dir() / "goods.csv";
    std::ofstream(file, std::ios::binary) << ManyGoods(10000);
    ShowPage(console->goodsPage);
    int cancelledAt = -1;
    ModalScript script;
    script.Then("sheetFileDialog", TypePath(file))
        .ThenWhenReady("GoodsImportDialog", Checked, [&](QWidget* w) {
            auto* d = static_cast<GoodsImportDialog*>(w);
            QObject::connect(d, &GoodsImportDialog::progressed, d, [&, d](int percent) {
                // cancelledAt < 0 makes the click happen only once, because progress values can
                // keep arriving until the cancel takes effect.
                if (cancelledAt < 0 && percent >= 50) {
                    cancelledAt = percent;
                    QTest::mouseClick(d->cancelButton, Qt::LeftButton);
                }
            });
            QTest::mouseClick(d->importButton, Qt::LeftButton);
        });
    Click(console->goodsPage->importGoodsButton);
    EXPECT_EQ(script.Remaining(), 0u);
    // Between 50 and 99: the cancel landed while the import was running, not after it had already
    // finished.
    EXPECT_GE(cancelledAt, 50);
    EXPECT_LT(cancelledAt, 100);
    EXPECT_EQ(GoodsCount(), 0);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "导入已取消，商品文件没有改变。");
}

TEST_F(SheetFilesTest, RejectedRowsAreListedAndNothingIsImportedUnlessChosen) {
    const fs::path file = folder.Dir() / "goods.csv";
    std::ofstream(file, std::ios::binary) << "商品编码,品名规格,单位,售价\r\n"
                                             "B1,苹果,斤,5\r\nB2,梨,斤,1,5\r\nB3,桃,斤,abc\r\n";
    ShowPage(console->goodsPage);
    ModalScript script;
    script.Then("sheetFileDialog", TypePath(file))
        .ThenWhenReady("GoodsImportDialog", Checked, [&](QWidget* w) {
            auto* d = static_cast<GoodsImportDialog*>(w);
            EXPECT_EQ(d->problemsList->toPlainText().toStdString(), "第 4 行：售价“abc”不是金额\n");
            // While any row is rejected, Import stays disabled until the box for importing only
            // the valid rows is ticked.
            EXPECT_FALSE(d->importButton->isEnabled());
            // On its box: the check box is as wide as the window, its text is not.
            QTest::mouseClick(d->validRowsOnlyBox, Qt::LeftButton, {},
                              QPoint(6, d->validRowsOnlyBox->height() / 2));
            EXPECT_TRUE(d->importButton->isEnabled());
            QTest::keyClick(d, Qt::Key_O, Qt::AltModifier);  // 导入(&O)
        });
    Click(console->goodsPage->importGoodsButton);
    EXPECT_EQ(script.Remaining(), 0u);
    // Only B1 and B2 reach the goods table, in that order; B3 is left out.
    EXPECT_EQ(test::ColumnTexts(folder.Goods(), "select * from Goods", "GoodsID"),
              (std::vector<std::string>{"B1", "B2"}));
}

// A workbook of several sheets: the import window names the unused columns
// before anything is written, and reads the sheet picked from its list.
TEST_F(SheetFilesTest, TheImportWindowNamesUnusedColumnsAndReadsTheSheetPicked) {
    // The first sheet, 说明, holds a single text cell and so fails as a goods sheet. The second, 商品,
    // has a 规格 column that the import does not use, plus one goods row.
    const fs::path file = folder.Dir() / "book.xlsx";
    sheets::WriteXlsx(file, {{"说明", {{{"本表由总部下发"}}}},
                             {"商品",
                              {{{"商品编码"}, {"商品名称"}, {"规格"}, {"单位"}, {"零售价"}},
                               {{"B1"}, {"奶糖"}, {"500g"}, {"袋"}, {"5", true}}}}});
    ShowPage(console->goodsPage);
    std::string before, after, unused;
    bool listed = false;
    ModalScript script;
    script.Then("sheetFileDialog", TypePath(file))
        .ThenWhenReady("GoodsImportDialog", Checked, [&](QWidget* w) {
            auto* d = static_cast<GoodsImportDialog*>(w);
            // Read before any sheet is picked, so this is what the window reports for the first
            // sheet in the file.
            before = d->problemsList->toPlainText().toStdString();
            // Both sheets must appear in a visible list, 说明 first.
            listed = d->sheetCombo->isVisible() && d->sheetCombo->count() == 2;
            // The combo gets the focus first, so the Down key moves it to the next item without
            // opening its popup.
            d->sheetCombo->setFocus();
            QTest::keyClick(d->sheetCombo, Qt::Key_Down);  // to 商品
            after = d->summaryLabel->text().toStdString();
            unused = d->unusedColumnsLabel->text().toStdString();
            QTest::mouseClick(d->importButton, Qt::LeftButton);
        });
    Click(console->goodsPage->importGoodsButton);
    EXPECT_EQ(script.Remaining(), 0u);
    EXPECT_TRUE(listed);
    // The first sheet's problems name its header row, because that is the only row it has.
    EXPECT_NE(before.find("工作表“说明”第 1 行（表头）"), std::string::npos) << before;
    EXPECT_EQ(after, "共 1 行商品，1 行可以导入。");
    EXPECT_EQ(unused, "未使用的列：规格");
    // Only the picked sheet is imported: one goods row from 商品.
    EXPECT_EQ(GoodsCount(), 1);
}

// A damaged sheet picked from the list: said so, and the window stays on the
// sheet it showed, ready to import it.
TEST_F(SheetFilesTest, ASheetPickedThatCannotBeReadLeavesTheWindowOnTheSheetBefore) {
    // The 损坏 sheet closes its row while the cell and the inline string are still open, so its XML
    // cannot be read; 商品 is a valid sheet with one row.
    const fs::path file = folder.Dir() / "book.xlsx";
    {
        // The stream is closed at the end of this block, so the file is complete before the file
        // window opens it.
        std::ofstream out(file, std::ios::binary);
        out << test::MakeWorkbook(
            {{"商品", test::InlineRow(1, {"商品编码", "品名规格", "单位", "售价"}) +
                          test::InlineRow(2, {"B1", "奶糖", "袋", "5"})},
             {"损坏", "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>x</t></row>"}});
    }
    ShowPage(console->goodsPage);
    std::string sheetShown, summary;
    bool importable = false;
    ModalScript script;
    script.Then("sheetFileDialog", TypePath(file))
        .ThenWhenReady("GoodsImportDialog", Checked, [&](QWidget* w) {
            auto* d = static_cast<GoodsImportDialog*>(w);
            d->sheetCombo->setFocus();
            QTest::keyClick(d->sheetCombo, Qt::Key_Down);  // to 损坏
            // An ASSERT inside the lambda returns only from the lambda; here it requires that the
            // failed read did not close the import window.
            ASSERT_TRUE(d->isVisible());
            sheetShown = d->sheetCombo->currentText().toStdString();
            summary = d->summaryLabel->text().toStdString();
            importable = d->importButton->isEnabled();
            QTest::mouseClick(d->importButton, Qt::LeftButton);
        });
    Click(console->goodsPage->importGoodsButton);
    EXPECT_EQ(script.Remaining(), 0u);
    // The box naming the unreadable sheet is raised during the combo change; the window then stays
    // on 商品 with its figures intact.
    ASSERT_GE(boxes.Shown().size(), 1u);
    EXPECT_NE(boxes.Shown()[0].text.find("工作表“损坏”不能导入"), std::string::npos)
        << boxes.Shown()[0].text;
    EXPECT_EQ(sheetShown, "商品");
    EXPECT_EQ(summary, "共 1 行商品，1 行可以导入。");
    EXPECT_TRUE(importable);
    // Importing after the failed pick still stores the one goods row from 商品.
    EXPECT_EQ(GoodsCount(), 1);
}

// CSV in GBK, chosen in the file window's list of kinds.
TEST_F(SheetFilesTest, GoodsAreExportedAsGbkCsvWhenThatKindIsChosen) {
    // Price and Price1 are stored as 10000 and 20000 and come out in the file as 1 and 2, so the
    // stored integer is the amount multiplied by ten thousand.
    test::ExecSql(folder.Goods(),
                  "insert into Goods (GoodsID, Code, GdsName, Unit, Price, Price1) "
                  "values ('A1', '6901', '奶糖', '袋', 10000, 20000)");
    const fs::path file = folder.Dir() / "goods.csv";
    ShowPage(console->goodsPage);
    ModalScript script;
    script.Then("sheetFileDialog", [&](QWidget* w) {
        auto* kinds = test::Child<QComboBox>(w, "fileTypeCombo");
        // The file window offers three kinds, the last being UTF-8 CSV; the second kind is
        // selected by its own text, so the filter string matches exactly.
        ASSERT_EQ(kinds->count(), 3);
        EXPECT_EQ(kinds->itemText(2).toStdString(), "CSV（UTF-8） (*.csv)");
        static_cast<QFileDialog*>(w)->selectNameFilter(kinds->itemText(1));
        TypePath(file)(w);
    });
    Click(console->goodsPage->exportGoodsButton);
    EXPECT_EQ(script.Remaining(), 0u);
    // The whole file must equal the GBK bytes of the expected text, CRLF endings included, with
    // nothing before or after.
    EXPECT_EQ(test::ReadFileBytes(file), ToGbk("商品编码,条码,品名规格,单位,进价,售价\r\n"
                                               "A1,6901,奶糖,袋,1,2\r\n"));
}

// A1 falls on the first second of the span and A2 on its last; A3, at midnight on 3 March, lies
// just outside. A1 has two lines and A2 one, so three lines and 12.5 + 3 = 15.5 due.
TEST_F(SheetFilesTest, TheSalesExportOfASpanAddsUpToTheReports) {
    using test::AddTicket;
    data::Connection& sales = folder.Sales();
    AddTicket(sales, "A1", "12.5", At(2026, 3, 1, 0, 0, 0),
              {{"G1", "可乐", 2, "5", "1"}, {"G2", "苹果", 1.25, "7.5", "2.5"}});
    AddTicket(sales, "A2", "3", At(2026, 3, 2, 23, 59, 59), {{"G1", "可乐", 1, "3", "0.6"}});
    AddTicket(sales, "A3", "100", At(2026, 3, 3),
              {{"G1", "可乐", 1, "100", "9"}});  // after the span
    ReportsPage* page = console->reportsPage;
    ShowPage(page);
    page->spanFromPicker->setDate(QDate(2026, 3, 1));
    page->spanToPicker->setDate(QDate(2026, 3, 2));
    const fs::path file = folder.Dir() / "sales.csv";
    ModalScript script;
    script.Then("sheetFileDialog", TypePath(file));
    Click(page->exportSalesButton);
    EXPECT_EQ(script.Remaining(), 0u);

    // Read back as a sheet: the header, A1's two lines, A2's line, then the totals row.
    const sheets::Sheet sheet = sheets::ReadSheetFile(file);
    ASSERT_EQ(sheet.rows.size(), 5u);  // the header, three lines, the totals
    const std::vector<std::string>& total = sheet.rows.back().cells;
    // Thirteen columns in the totals row; the comments below name index 2 as due, 10 as quantity,
    // 11 as amount and 12 as profit.
    ASSERT_EQ(total.size(), 13u);
    EXPECT_EQ(total[0], "合计");
    // The daily reports of the two days, and the per-goods report of the span.
    Money daily;
    // Each day's daily report is summed separately, so the export's due total is checked against
    // figures that were not produced by the export itself.
    for (const DateTime day : {At(2026, 3, 1), At(2026, 3, 2)})
        daily += DailyReport(sales, day).sales;
    const SalesFigures goods =
        GoodsSalesReport(sales, "", "", At(2026, 3, 1), At(2026, 3, 2, 23, 59, 59));
    EXPECT_EQ(Money::Parse(total[2]), daily);          // 应收
    EXPECT_EQ(Money::Parse(total[11]), goods.sales);   // 金额
    EXPECT_EQ(Money::Parse(total[12]), goods.profit);  // 利润
    // Quantity is compared as a double: 2 + 1.25 + 1 = 4.25, which a double holds exactly.
    EXPECT_EQ(std::stod(total[10]), goods.quantity);   // 数量
    EXPECT_EQ(daily, Money::Parse("15.5"));
    // A ticket's amounts on its first line only, so the columns add up.
    EXPECT_EQ(sheet.rows[1].cells[2], "12.5");
    EXPECT_EQ(sheet.rows[2].cells[2], "");
    ASSERT_EQ(boxes.Shown().size(), 1u);
    // The success box counts two tickets and three lines, so A3 is not among them.
    EXPECT_NE(boxes.Shown()[0].text.find("已导出 2 张单据、3 行商品"), std::string::npos);
}

// A ticket every third day from 1 January gives 122 days with sales (0, 3, …, 363). The chart must
// still have one bar for each of the 365 days and must be open and drawn within a second.
TEST_F(SheetFilesTest, AYearOfDailySalesIsChartedAtOnceWithTheDailyReportsFigures) {
    data::Connection& sales = folder.Sales();
    // All 122 tickets are added inside one transaction, so setup does not pay for a separate
    // commit per ticket.
    test::ExecSql(sales, "begin");
    for (int day = 0; day < 365; day += 3) {
        // The ticket for day d is due d + 1, is sold at 10:00, and has a single line.
        test::AddTicket(sales, "T" + std::to_string(day), std::to_string(day + 1).c_str(),
                        At(2026, 1, 1, 10).AddDays(day), {{"G1", "可乐", 1, "1", "0.5"}});
    }
    test::ExecSql(sales, "commit");
    ReportsPage* page = console->reportsPage;
    ShowPage(page);
    page->spanFromPicker->setDate(QDate(2026, 1, 1));
    page->spanToPicker->setDate(QDate(2026, 12, 31));
    std::chrono::steady_clock::duration took{};
    // The clock starts before the click, so took covers querying, building and drawing the chart.
    const auto clicked = std::chrono::steady_clock::now();
    ModalScript script;
    script.Then("SalesChartWindow", [&](QWidget* w) {
        auto* chart = static_cast<SalesChartWindow*>(w);
        chart->chartView->grab();  // drawn once, as the screen would
        took = std::chrono::steady_clock::now() - clicked;
        // One bar for each calendar day in the span, including the days without sales.
        ASSERT_EQ(chart->salesBars->count(), 365);
        // The profit of each day with sales; the days between have none.
        std::map<int, double> profitOn;
        // Profit can be spread over several line series; merging their points by day gives one
        // value for each day that had sales.
        for (QLineSeries* line : chart->profitLines) {
            for (const QPointF& p : line->points())
                profitOn[static_cast<int>(p.x())] = p.y();
        }
        EXPECT_EQ(profitOn.size(), 122u);
        // Days 0, 3, 180 and 363 are multiples of 3 and have tickets, while 1 and 364 do not, so
        // both branches below are exercised.
        for (int i : {0, 1, 3, 180, 363, 364}) {
            const SalesFigures report = DailyReport(sales, At(2026, 1, 1).AddDays(i));
            EXPECT_DOUBLE_EQ(chart->salesBars->at(i), report.sales.ToDouble()) << i;
            if (report.found)
                EXPECT_DOUBLE_EQ(profitOn.at(i), report.profit.ToDouble()) << i;
            else
                EXPECT_EQ(profitOn.count(i), 0u) << i;
        }
        // Closing the chart ends its modal run, which lets the click below return.
        chart->close();
    });
    Click(page->salesChartButton);
    EXPECT_EQ(script.Remaining(), 0u);
    // The one-second limit is the real check; the printed time is for reference only.
    EXPECT_LT(took, std::chrono::seconds(1));
    std::cout << "[ measured ] a year's chart opened and drawn in "
              << std::chrono::duration<double, std::milli>(took).count() << " ms\n";
}

}  // namespace
}  // namespace pos
