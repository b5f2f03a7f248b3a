// Journeys across windows: what one window changes, the next one sees.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include "backoffice/ui/console_window.h"
#include "backoffice/ui/settings_page.h"
#include "platform/receipt_layout.h"
#include "support/ui/modal_script.h"
#include "support/ui/station_window_fixture.h"

namespace pos {
namespace {

using test::LogIn;
using test::ModalScript;
using test::TypeAndEnter;

class StationJourneys : public test::StationWindowTest {
protected:
    StationJourneys() : StationWindowTest(/*demo=*/true) {}
};

// The file starts at 32 columns and the other print style. A 40-column instant header at the end
// can therefore only come from what the console saved before the cashier's login.
TEST_F(StationJourneys, SettingsSavedInTheConsoleApplyAtTheNextCashierLogin) {
    SetSetting("PrinterSetup", "PrinterStyle", "32");
    SetSetting("PrinterSetup", "printstyle", "结算打印");
    ModalScript script;
    script.Then("LoginWindow", LogIn("系统管理员", "8888"))
        .Then("ConsoleWindow",
              [this](QWidget* w) {
                  auto* console = static_cast<ConsoleWindow*>(w);
                  console->settingsPage->width40Radio->setChecked(true);         // 40 columns
                  console->settingsPage->printInstantlyRadio->setChecked(true);  // print instantly
                  // The address: from the next start.
                  console->settingsPage->addressField->setText("新华路1号");
                  console->settingsPage->saveSettingsButton->click();
                  // The answer is queued before the click because the click itself raises the box
                  // that takes it.
                  boxes.QueueAnswer(BoxAnswer::Yes);
                  console->backToLoginButton->click();  // back to the login window
              })
        .Then("LoginWindow", LogIn("收银员", "1111"));
    // StartUp runs the scripted windows in turn: administrator login, console, then cashier login.
    // The printer holds the header of that last login.
    ASSERT_TRUE(TheStation().StartUp());
    EXPECT_EQ(BoxTexts().front(), "成功保存设置！");
    // The header at the login is already wide and instant; the address is the old one.
    EXPECT_EQ(folder.PrinterBytes(), PrintHeader40("恒远超市", "人民路88号", "0571-88886666"));
}

// A ticket with one 2.50 line is locked through the command menu and unlocked at the login window
// by the administrator rather than the cashier, and the ticket must survive.
TEST_F(StationJourneys, UnlockingWithTheAdministratorsPasswordKeepsTheTicket) {
    ASSERT_TRUE(CashierLogsIn());
    Form().show();
    TypeAndEnter(Form().codeField, "100001");
    ModalScript script;
    script.Then("commandMenu", [](QWidget* menu) { QTest::keyClick(menu, '6'); })
        .Then("LockScreen",
              [](QWidget* lock) {
                  QTest::keyClick(lock, Qt::Key_Escape);  // still locked
                  QTest::keyClick(lock, Qt::Key_A);
                  lock->close();
                  // close() must not hide the lock screen; only Return leads on.
                  EXPECT_TRUE(lock->isVisible());
                  QTest::keyClick(lock, Qt::Key_Return);  // the login window
              })
        .Then("LoginWindow", LogIn("系统管理员", "8888"));
    // The '.' key opens the command menu that starts the script above, so all three windows run
    // before the checks below.
    QTest::keyClick(Form().codeField, '.');
    EXPECT_EQ(Form().lineList->topLevelItemCount(), 1);
    EXPECT_EQ(Form().totalDisplay->text(), "￥2.50");
    // The lock screen must leave no busy cursor or keyboard grab behind.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
    EXPECT_TRUE(Form().isVisible());
}

}  // namespace
}  // namespace pos
