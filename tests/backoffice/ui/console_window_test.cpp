// The administrator's console over a real station folder: its frame, the
// goods-initialisation state, the days to keep, F1, and the ways out.
#include "backoffice/ui/console_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "backoffice/ui/console_fixture.h"
#include "backoffice/ui/goods_page.h"
#include "backoffice/ui/keep_days_page.h"
#include "backoffice/ui/settings_page.h"
#include "data/query.h"
#include "data/station_settings.h"

namespace pos::test {
namespace {

// The exact captions are pinned here. The title label stacks one character per line with CRLF
// between them. The ampersand in each button caption gives Qt the Alt shortcut letter that follows
// it. The page count is asserted before the loop so the four tabText lookups cannot run past the
// last tab.
TEST_F(ConsoleTest, TheFrameAndPagesAreThereAndTheTitleRunsDown) {
    ConsoleWindow& c = Console();
    EXPECT_EQ(c.windowTitle(), "恒远软件");
    EXPECT_EQ(c.titleLabel->text(), "系\r\n统\r\n管\r\n理\r\n设\r\n置");
    EXPECT_EQ(c.f1HintLabel->text(), "F1快速回到查询框");
    EXPECT_EQ(c.backToLoginButton->text(), "返回登陆界面(&R)");
    EXPECT_EQ(c.exitButton->text(), "退出(&X)");
    ASSERT_EQ(c.pages->count(), 4);
    const char* titles[] = {"系统设置", "查询帐目", "商品录入", "数据维护"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(c.pages->tabText(i), titles[i]);
    EXPECT_EQ(c.pages->currentIndex(), 0);
    // The days field starts at "30". The baud list has four entries, and only its two ends, "1200"
    // and "9600", are checked.
    EXPECT_EQ(c.keepDaysPage->keepDaysField->text(), "30");
    EXPECT_EQ(c.settingsPage->baudCombo->count(), 4);
    EXPECT_EQ(c.settingsPage->baudCombo->itemText(0), "1200");
    EXPECT_EQ(c.settingsPage->baudCombo->itemText(3), "9600");
}

// ---- The goods-initialisation state read at creation ----

struct InitialisationCase {
    // One case of the suite below. The name becomes the test-name suffix through the lambda at
    // instantiation. The rows field says whether UTemp keeps its row, and the two flags are the
    // enabled states expected for the start and finish buttons.
    const char* name;
    int rows;  // 0 or 1 row in UTemp
    bool useTemp;
    bool startEnabled;
    bool finishEnabled;
};

// gtest finds this overload by argument-dependent lookup and uses it to print a failing parameter;
// the printing itself is left to PrintCase.
void PrintTo(const InitialisationCase& c, std::ostream* out) {
    PrintCase(c, out);
}

class ConsoleInitialisationTest : public ConsoleTest,
                                  public ::testing::WithParamInterface<InitialisationCase> {};

// The UTemp row is changed through its own query before Console() is called in this test, so the
// two buttons reflect the edited row and not the folder's first state.
TEST_P(ConsoleInitialisationTest, TheUTempRowSetsTheTwoButtons) {
    const InitialisationCase& c = GetParam();
    data::Query q(folder.Sales());
    q.SetSql("select * from UTemp");
    q.Open();
    // After Open the query stands on the table's row, so Delete removes it. The NoRow case then
    // expects the same buttons as a normal row.
    if (c.rows == 0) {
        q.Delete();
    } else {
        q.Edit();
        q.SetField("UseTemp", c.useTemp);
        q.Post();
    }
    EXPECT_EQ(Console().goodsPage->startInitialisationButton->isEnabled(), c.startEnabled);
    EXPECT_EQ(Console().goodsPage->finishInitialisationButton->isEnabled(), c.finishEnabled);
}

// UseTemp true means no initialisation is under way, so only start is enabled. False means one is
// under way, so only finish is enabled. No row at all behaves like true. The empty first argument
// gives the suite no prefix.
INSTANTIATE_TEST_SUITE_P(, ConsoleInitialisationTest,
                         ::testing::Values(InitialisationCase{"Normal", 1, true, true, false},
                                           InitialisationCase{"UnderWay", 1, false, false, true},
                                           InitialisationCase{"NoRow", 0, false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The days to keep ----

TEST_F(ConsoleTest, AKeyThatLeavesNoWholeNumberInTheDaysIsUndone) {
    ConsoleWindow& c = Console();
    QLineEdit* days = c.keepDaysPage->keepDaysField;
    days->setText("30");
    // end(false) puts the cursor after the last digit without selecting, so each typed key appends
    // to "30" instead of replacing it.
    days->end(false);
    // "30a" is not a whole number, so the key is undone and the last accepted text stays "30".
    // Appending "5" gives "305", which is accepted.
    TypeText(days, "a");
    EXPECT_EQ(days->text(), "30");
    EXPECT_EQ(c.keepDaysPage->LastKeepDaysText(), "30");
    TypeText(days, "5");
    EXPECT_EQ(days->text(), "305");

    // Select-all followed by Delete would leave an empty field, which is not a whole number
    // either, so "305" survives. Backspace can shorten the text to "3" but never remove the last
    // digit.
    QTest::keyClick(days, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(days, Qt::Key_Delete);
    EXPECT_EQ(days->text(), "305");

    QTest::keyClick(days, Qt::Key_Backspace);
    QTest::keyClick(days, Qt::Key_Backspace);
    EXPECT_EQ(days->text(), "3");
    QTest::keyClick(days, Qt::Key_Backspace);  // the last digit stays
    EXPECT_EQ(days->text(), "3");
}

TEST_F(ConsoleTest, SavingTheDaysWritesThemAndChangesNothingElse) {
    Fill();
    // Describe(settings) is taken before and after the save to show that only the keep-days key
    // changed. The printer width is read by value as one key that must stay "32".
    std::string before = Describe(settings);
    Console().keepDaysPage->keepDaysField->setText("7");
    Console().keepDaysPage->saveKeepDaysButton->click();
    EXPECT_EQ(Read(setup_key::kKeepDays), "7");
    // Exactly one box is shown, an information box captioned success.
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(LastBox().caption, "成功");
    EXPECT_EQ(LastBox().text, "保存成功");
    EXPECT_EQ(LastBox().icon, BoxIcon::Information);
    EXPECT_EQ(Describe(settings), before);
    EXPECT_EQ(Read(setup_key::kPrinterWidth), "32");
}

// ---- Keys and the ways out ----

TEST_F(ConsoleTest, F1JumpsToTheGoodsSearchFromAnyPage) {
    ConsoleWindow& c = Console();
    // Key clicks and focus only act on a shown, active window, so the test waits for activation
    // before sending F1.
    c.show();
    c.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&c));
    // Page 2 is left out because it is the target. On page 3 focus goes to the days field and
    // elsewhere to the tab widget, so F1 is checked from inside a page as well as from the frame.
    // The static_cast is needed because the two operands of the conditional have different types.
    for (int page : {0, 1, 3}) {
        c.pages->setCurrentIndex(page);
        QWidget* focus = page == 3 ? static_cast<QWidget*>(c.keepDaysPage->keepDaysField) : c.pages;
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_F1);
        EXPECT_EQ(c.pages->currentIndex(), 2) << page;
        EXPECT_EQ(QApplication::focusWidget(), c.goodsPage->searchField) << page;
    }
    // F1 never asks anything, so no box may appear on any of the three pages.
    EXPECT_TRUE(boxes.Shown().empty());
    c.hide();
}

struct ExitRoute {
    const char* name;
    // take performs one way out on the window, and result is the value exec must return once the
    // question is answered Yes.
    std::function<void(ConsoleWindow*)> take;
    int result;
};

void PrintTo(const ExitRoute& c, std::ostream* out) {
    PrintCase(c, out);
}

class ConsoleExitTest : public ConsoleTest, public ::testing::WithParamInterface<ExitRoute> {};

TEST_P(ConsoleExitTest, AsksFirstNoStaysYesLeavesWithTheRoutesResult) {
    const ExitRoute& route = GetParam();
    Fill();
    // An unsaved address shows that answering No leaves the window open with its edits intact.
    Console().settingsPage->addressField->setText("未保存的地址");
    ModalScript script;
    // The step given to Then gets the ConsoleWindow while exec is running. It takes the route
    // twice, with No queued first and Yes second, so exec can only return after the second answer.
    script.Then("ConsoleWindow", [this, &route](QWidget* w) {
        auto* c = static_cast<ConsoleWindow*>(w);
        EXPECT_TRUE(c->windowState() & Qt::WindowMaximized);
        boxes.QueueAnswer(BoxAnswer::No);
        route.take(c);
        EXPECT_TRUE(c->isVisible());
        EXPECT_EQ(c->settingsPage->addressField->text(), "未保存的地址");
        boxes.QueueAnswer(BoxAnswer::Yes);
        route.take(c);
    });
    // Both questions must be the same Yes/No exit box with No as its default.
    EXPECT_EQ(Console().exec(), route.result);
    ASSERT_EQ(boxes.Shown().size(), 2u);
    for (const Box& box : boxes.Shown()) {
        EXPECT_EQ(box.caption, "退出");
        EXPECT_EQ(box.text, "确定退出吗？");
        EXPECT_EQ(box.icon, BoxIcon::Question);
        EXPECT_EQ(box.buttons, BoxButtons::YesNo);
        EXPECT_EQ(box.defaultAnswer, BoxAnswer::No);
    }
}

// The login route expects exec to return 6. The exit button, Esc in a field and closing the window
// each expect 2.
INSTANTIATE_TEST_SUITE_P(
    , ConsoleExitTest,
    ::testing::Values(ExitRoute{"BackToLogin",
                                [](ConsoleWindow* c) { c->backToLoginButton->click(); }, 6},
                      ExitRoute{"ExitButton", [](ConsoleWindow* c) { c->exitButton->click(); }, 2},
                      ExitRoute{"Esc",
                                [](ConsoleWindow* c) {
                                    // Esc is sent to a line edit inside a page to show it still
                                    // reaches the window as a way out.
                                    QTest::keyClick(c->settingsPage->addressField, Qt::Key_Escape);
                                },
                                2},
                      ExitRoute{"CloseBox", [](ConsoleWindow* c) { c->close(); }, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConsoleTest, TheNextShowingOpensOnThePageTheLastOneEndedOn) {
    // The script's two steps are taken in order, one for each showing. The first moves to page 3
    // and leaves for login, and the second must open on page 3 and leaves by exit. Fill runs
    // before each exec.
    ModalScript script;
    script
        .Then("ConsoleWindow",
              [this](QWidget* w) {
                  auto* c = static_cast<ConsoleWindow*>(w);
                  EXPECT_EQ(c->pages->currentIndex(), 0);
                  c->pages->setCurrentIndex(3);
                  boxes.QueueAnswer(BoxAnswer::Yes);
                  c->backToLoginButton->click();
              })
        .Then("ConsoleWindow", [this](QWidget* w) {
            auto* c = static_cast<ConsoleWindow*>(w);
            EXPECT_EQ(c->pages->currentIndex(), 3);
            boxes.QueueAnswer(BoxAnswer::Yes);
            c->exitButton->click();
        });
    Fill();
    EXPECT_EQ(Console().exec(), ConsoleWindow::kResultBackToLogin);
    Fill();
    EXPECT_EQ(Console().exec(), ConsoleWindow::kResultExit);
}

}  // namespace
}  // namespace pos::test
