// The "查询帐目" page driven through its controls, on real station files.
#include "backoffice/ui/reports_page.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "backoffice/back_office_rows.h"
#include "platform/ui/station_application.h"
#include "support/message_text.h"
#include "support/scripted_message_boxes.h"
#include "support/station_folder_fixture.h"
#include "support/ui/modal_script.h"

namespace pos {
namespace {

using test::AddTicket;
using test::CountRows;
using test::TicketLine;

// Omitted time parts default to midnight.
DateTime At(int y, int m, int d, int h = 0, int min = 0, int s = 0) {
    return DateTime::FromCivil(y, m, d, h, min, s);
}

StationApplication* App() {
    return qobject_cast<StationApplication*>(QCoreApplication::instance());
}

// Scripted boxes that also note whether the deletion button was usable while
// each box was up.
class WatchingBoxes : public test::ScriptedMessageBoxes {
public:
    BoxAnswer Show(const Box& box) override {
        // The button's state is recorded before the box is handed on, so enabledAtBox[i] pairs
        // with Shown()[i]. Nothing is recorded while watched is null.
        if (watched != nullptr)
            enabledAtBox.push_back(watched->isEnabled());
        return ScriptedMessageBoxes::Show(box);
    }
    QPushButton* watched = nullptr;
    std::vector<bool> enabledAtBox;
};

// Members are built in declaration order, so folder and boxes exist before page is built from
// them. The clock lambda reads now at each call, so assigning now moves the page's today.
class ReportsPageTest : public ::testing::Test {
protected:
    ReportsPageTest() {
        App()->SetMessageBoxes(&boxes);
        page.SetClock([this] { return now; });
        // ResetInputs runs after SetClock so the inputs take their day from now.
        page.ResetInputs();
        page.show();
    }
    ~ReportsPageTest() override { App()->SetMessageBoxes(nullptr); }

    data::Connection& Sales() { return folder.Sales(); }
    void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    static void SetDate(QDateEdit* picker, int y, int m, int d) { picker->setDate(QDate(y, m, d)); }
    std::vector<std::string> Texts(std::initializer_list<QLineEdit*> edits) {
        std::vector<std::string> texts;
        for (QLineEdit* e : edits)
            texts.push_back(e->text().toStdString());
        return texts;
    }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const Box& b : boxes.Shown())
            texts.push_back(b.caption + ": " + b.text);
        return texts;
    }

    DateTime now = At(2026, 3, 31, 10, 15, 0);
    test::StationFolder folder;
    WatchingBoxes boxes;
    ReportsPage page{folder.Databases(), boxes, nullptr};
};

using Strings = std::vector<std::string>;

// Every control must exist under its designed name. The year field and all nine result fields are
// read-only.
TEST_F(ReportsPageTest, HasTheDesignedControls) {
    for (const char* name :
         {"daySalesField", "dayQuantityField", "dayProfitField", "yearField", "monthSalesField",
          "monthProfitField", "monthQuantityField", "goodsCodeField", "goodsNameField",
          "goodsSalesField", "goodsProfitField", "goodsQuantityField"}) {
        test::Child<QLineEdit>(&page, name);
    }
    for (const char* name :
         {"dayPicker", "goodsFromPicker", "goodsToPicker", "deleteFromPicker", "deleteToPicker"}) {
        test::Child<QDateEdit>(&page, name);
    }
    EXPECT_EQ(test::Child<QLabel>(&page, "dailyTitle")->text(), "日\r\n报\r\n表");
    EXPECT_EQ(test::Child<QLabel>(&page, "monthlyTitle")->text(), "月\r\n报\r\n表");
    EXPECT_EQ(test::Child<QLabel>(&page, "goodsSalesTitle")->text(),
              "查\r\n询\r\n销\r\n售\r\n情\r\n况");
    EXPECT_EQ(test::Child<QPushButton>(&page, "dailyReportButton")->text(), "日结(&D)");
    EXPECT_EQ(test::Child<QPushButton>(&page, "monthlyReportButton")->text(), "月结(&M)");
    EXPECT_EQ(test::Child<QPushButton>(&page, "goodsReportButton")->text(), "查询(&F)");
    EXPECT_EQ(test::Child<QPushButton>(&page, "deleteSpanButton")->text(), "确定删除");
    QComboBox* months = test::Child<QComboBox>(&page, "monthCombo");
    ASSERT_EQ(months->count(), 12);
    EXPECT_EQ(months->itemText(0), "一月");
    EXPECT_EQ(months->itemText(11), "十二月");
    EXPECT_TRUE(page.yearField->isReadOnly());
    for (QLineEdit* result :
         {page.daySalesField, page.dayQuantityField, page.dayProfitField, page.monthSalesField,
          page.monthProfitField, page.monthQuantityField, page.goodsSalesField,
          page.goodsProfitField, page.goodsQuantityField}) {
        EXPECT_TRUE(result->isReadOnly()) << result->objectName().toStdString();
    }
}

// Resetting at 2027-12-24 gives the year "2027" and the month 十二月, and the day result keeps
// "15.75". The from-pickers get 00:00:00 and the to-pickers 23:59:59, so each span covers whole
// days.
TEST_F(ReportsPageTest, ResetPutsTodayAndTheMonthBackButLeavesTheResults) {
    page.daySalesField->setText("15.75");
    SetDate(page.goodsFromPicker, 2025, 1, 5);
    SetDate(page.deleteToPicker, 2025, 1, 9);
    page.monthCombo->setCurrentIndex(0);
    now = At(2027, 12, 24, 8);
    page.ResetInputs();
    EXPECT_EQ(page.yearField->text(), "2027");
    EXPECT_EQ(page.monthCombo->currentText(), "十二月");
    EXPECT_EQ(page.daySalesField->text(), "15.75");
    // Each picker keeps its own time of day.
    EXPECT_EQ(ReportsPage::PickerMoment(page.dayPicker), At(2027, 12, 24));
    EXPECT_EQ(ReportsPage::PickerMoment(page.goodsFromPicker), At(2027, 12, 24));
    EXPECT_EQ(ReportsPage::PickerMoment(page.goodsToPicker), At(2027, 12, 24, 23, 59, 59));
    EXPECT_EQ(ReportsPage::PickerMoment(page.deleteFromPicker), At(2027, 12, 24));
    EXPECT_EQ(ReportsPage::PickerMoment(page.deleteToPicker), At(2027, 12, 24, 23, 59, 59));
}

TEST_F(ReportsPageTest, DailyReportOfTwoTicketsAndOfAnEmptyDay) {
    // On 10 March the two tickets give sales 12.5 + 3.25 = 15.75, quantity 1 + 2.5 = 3.50 and
    // profit 2 + 1 = 3.00. A day without tickets shows a bare "0" rather than two decimals.
    AddTicket(Sales(), "A01", "12.5", At(2026, 3, 10, 9), {{"G1", "可乐", 1, "12.5", "2"}});
    AddTicket(Sales(), "A02", "3.25", At(2026, 3, 10, 18), {{"G2", "苹果", 2.5, "3.25", "1"}});
    SetDate(page.dayPicker, 2026, 3, 10);
    Click(page.dailyReportButton);
    EXPECT_EQ(Texts({page.daySalesField, page.dayQuantityField, page.dayProfitField}),
              (Strings{"15.75", "3.50", "3.00"}));
    EXPECT_TRUE(page.dailyReportButton->isEnabled());

    SetDate(page.dayPicker, 2026, 3, 11);
    Click(page.dailyReportButton);
    EXPECT_EQ(Texts({page.daySalesField, page.dayQuantityField, page.dayProfitField}),
              (Strings{"0", "0", "0"}));
    EXPECT_TRUE(boxes.Shown().empty());
}

// The year comes from now, 2026. A ticket at exactly 2027-01-01 00:00:00 falls outside December,
// so only the first ticket counts, giving 1.00, 1.00 and 0.50.
TEST_F(ReportsPageTest, DecemberEndsBeforeNewYearsMidnight) {
    AddTicket(Sales(), "A01", "1", At(2026, 12, 5, 9), {{"G1", "可乐", 1, "1", "0.5"}});
    AddTicket(Sales(), "A02", "2", At(2027, 1, 1), {{"G1", "可乐", 2, "2", "1"}});
    AddTicket(Sales(), "A03", "4", At(2027, 1, 1, 0, 0, 1), {{"G1", "可乐", 4, "4", "2"}});
    page.monthCombo->setCurrentIndex(11);
    Click(page.monthlyReportButton);
    EXPECT_EQ(Texts({page.monthSalesField, page.monthQuantityField, page.monthProfitField}),
              (Strings{"1.00", "1.00", "0.50"}));
}

TEST_F(ReportsPageTest, PerGoodsReportFiltersByCodeAndNameWithinTheSpan) {
    // The default span is today, 31 March. "G1" selects G100 but not G200, giving 5, 1 and 2. "苹"
    // selects 苹果, giving 9, 3 and 1.5. With no filter and the span widened to 1 April, all three
    // lines count: 5 + 9 + 50 = 64, 1 + 3 + 5 = 9 and 2 + 1.5 + 1 = 4.5.
    AddTicket(Sales(), "A01", "99", At(2026, 3, 31, 9),
              {{"G100", "可口可乐", 2, "5", "1"}, {"G200", "苹果", 1.5, "9", "3"}});
    AddTicket(Sales(), "A02", "1", At(2026, 4, 1), {{"G100", "可口可乐", 1, "50", "5"}});
    test::TypeText(page.goodsCodeField, "G1");
    Click(page.goodsReportButton);
    // 销售额, 利润, 数量 in the order the page shows them.
    EXPECT_EQ(Texts({page.goodsSalesField, page.goodsProfitField, page.goodsQuantityField}),
              (Strings{"5.00", "1.00", "2.00"}));

    page.goodsCodeField->clear();
    test::TypeText(page.goodsNameField, "苹");
    Click(page.goodsReportButton);
    EXPECT_EQ(Texts({page.goodsSalesField, page.goodsProfitField, page.goodsQuantityField}),
              (Strings{"9.00", "3.00", "1.50"}));

    page.goodsNameField->clear();
    SetDate(page.goodsToPicker, 2026, 4, 1);
    Click(page.goodsReportButton);
    EXPECT_EQ(Texts({page.goodsSalesField, page.goodsProfitField, page.goodsQuantityField}),
              (Strings{"64.00", "9.00", "4.50"}));
}

TEST_F(ReportsPageTest, AFailedReportKeepsTheResultsAndTheButton) {
    AddTicket(Sales(), "A01", "12.5", At(2026, 3, 31, 9), {{"G1", "可乐", 1, "12.5", "2"}});
    Click(page.dailyReportButton);
    ASSERT_EQ(page.daySalesField->text(), "12.50");
    // Renaming tick makes the next report query fail. Its error text names the table, and the
    // earlier results and the button are kept.
    test::ExecSql(Sales(), "alter table tick rename to tick_elsewhere");
    Click(page.dailyReportButton);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].caption, "错误");
    EXPECT_NE(boxes.Shown()[0].text.find("tick"), std::string::npos) << boxes.Shown()[0].text;
    EXPECT_EQ(Texts({page.daySalesField, page.dayQuantityField, page.dayProfitField}),
              (Strings{"12.50", "1.00", "2.00"}));
    EXPECT_TRUE(page.dailyReportButton->isEnabled());
}

class ReportsPageDeletionTest : public ReportsPageTest {
protected:
    void SetUp() override {
        // Tickets sit at both edges of the 10 to 11 March span. B01 is one second before it, B02
        // at its first moment with two lines, B03 at its last second, and B04 one second after.
        // maintick lists four tickets and tick holds five lines, all from the B tickets.
        AddTicket(Sales(), "B01", "1", At(2026, 3, 9, 23, 59, 59), {{"G1", "可乐", 1, "1"}});
        AddTicket(Sales(), "B02", "1", At(2026, 3, 10),
                  {{"G1", "可乐", 1, "1"}, {"G2", "梨", 1, "1"}});
        AddTicket(Sales(), "B03", "1", At(2026, 3, 11, 23, 59, 59), {{"G1", "可乐", 1, "1"}});
        AddTicket(Sales(), "B04", "1", At(2026, 3, 12), {{"G1", "可乐", 1, "1"}});
        AddTicket(Sales(), "H01", "1", At(2026, 3, 10, 12), {{"G1", "可乐", 1, "1"}}, true);
        SetDate(page.deleteFromPicker, 2026, 3, 10);
        SetDate(page.deleteToPicker, 2026, 3, 11);
        boxes.watched = page.deleteSpanButton;
    }
    Strings Tickets() {
        return test::ColumnTexts(Sales(), "select * from maintick order by 发票编号", "发票编号");
    }
};

TEST_F(ReportsPageDeletionTest, YesDeletesTheSpanWithItsLinesAndSaysSo) {
    boxes.QueueAnswer(BoxAnswer::Yes);
    // B02 and B03 lie in the span, so they go with their three lines, leaving two of five. The
    // button is enabled at the question, disabled while the success box is up, and enabled again
    // afterwards, and the temp tables keep one row each.
    Click(page.deleteSpanButton);
    EXPECT_EQ(BoxTexts(), (Strings{"删除: 确定删除此时间段数据吗?", "成功: 成功删除数据!"}));
    EXPECT_EQ(boxes.Shown()[0].icon, BoxIcon::Question);
    EXPECT_EQ(boxes.Shown()[1].icon, BoxIcon::Information);
    EXPECT_EQ(boxes.enabledAtBox, (std::vector<bool>{true, false}));
    EXPECT_TRUE(page.deleteSpanButton->isEnabled());
    EXPECT_EQ(Tickets(), (Strings{"B01", "B04"}));
    EXPECT_EQ(CountRows(Sales(), "tick"), 2);
    EXPECT_EQ(CountRows(Sales(), "tempMtick"), 1);
    EXPECT_EQ(CountRows(Sales(), "temptick"), 1);
}

TEST_F(ReportsPageDeletionTest, NoDeletesNothing) {
    // Answering No leaves all four tickets and all five lines.
    boxes.QueueAnswer(BoxAnswer::No);
    Click(page.deleteSpanButton);
    EXPECT_EQ(BoxTexts(), (Strings{"删除: 确定删除此时间段数据吗?"}));
    EXPECT_EQ(Tickets().size(), 4u);
    EXPECT_EQ(CountRows(Sales(), "tick"), 5);
}

TEST_F(ReportsPageDeletionTest, AnEmptySpanShowsNothingAfterTheQuestion) {
    // A span without tickets shows only the question, with no success box after Yes.
    SetDate(page.deleteFromPicker, 2026, 3, 13);
    SetDate(page.deleteToPicker, 2026, 3, 20);
    boxes.QueueAnswer(BoxAnswer::Yes);
    Click(page.deleteSpanButton);
    EXPECT_EQ(BoxTexts(), (Strings{"删除: 确定删除此时间段数据吗?"}));
    EXPECT_EQ(Tickets().size(), 4u);
}

TEST_F(ReportsPageDeletionTest, AFailureSaysSoAndDeletesNothing) {
    // The trigger aborts the deletion of B03's line with "disk full". Even B02, which lies in the
    // same span, is kept: four tickets and five lines remain. The error's first line is the
    // station's words, its main part names the sales file path, and its detail begins with the
    // engine's message.
    test::ExecSql(Sales(),
                  "create trigger keep_b03 before delete on tick when old.发票编号='B03' "
                  "begin select raise(abort, 'disk full'); end");
    boxes.QueueAnswer(BoxAnswer::Yes);
    Click(page.deleteSpanButton);
    ASSERT_EQ(BoxTexts().size(), 2u);
    EXPECT_EQ(BoxTexts()[0], "删除: 确定删除此时间段数据吗?");
    // The station's words, then which file refused, with the engine's words last.
    const std::string text = boxes.Shown()[1].text;
    EXPECT_EQ(boxes.Shown()[1].caption, "错误");
    EXPECT_EQ(text.substr(0, text.find('\n')), "删除数据中出错!");
    const test::MessageParts parts = test::SplitMessage(text);
    EXPECT_NE(parts.main.find("\n销售数据文件 " + Sales().FilePath().string()), std::string::npos)
        << text;
    EXPECT_EQ(parts.detail.rfind("disk full", 0), 0u) << text;
    EXPECT_EQ(boxes.Shown()[1].icon, BoxIcon::Error);
    EXPECT_EQ(Tickets().size(), 4u);
    EXPECT_EQ(CountRows(Sales(), "tick"), 5);
    EXPECT_TRUE(page.deleteSpanButton->isEnabled());
}

}  // namespace
}  // namespace pos
