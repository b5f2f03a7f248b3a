// Paying at the till: keypad + opens the payment window, Enter settles.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>

#include "checkout/ui/payment_window.h"
#include "data/query.h"
#include "support/at_commit.h"
#include "support/ui/modal_script.h"
#include "support/ui/station_window_fixture.h"

namespace pos {
namespace {

using test::TypeAndEnter;
using test::TypeText;

// Before each test the cashier is logged in, two items at 2.50 each are scanned, and the payment
// window is opened with keypad plus, so the amount due is 5.00.
class PaymentWindowTest : public test::StationWindowTest {
protected:
    PaymentWindowTest() : StationWindowTest(/*demo=*/true) {}
    void SetUp() override {
        // Settings are written before CashierLogsIn; TenderMayFallShortTest keeps this order by
        // writing its own setting before it calls this SetUp.
        SetSetting("PrinterSetup", "printstyle", "结算打印");
        ASSERT_TRUE(CashierLogsIn());
        Form().show();
        code = Form().codeField;
        TypeAndEnter(code, "100001");  // 2.50
        TypeAndEnter(code, "100010");  // 百事可乐 小装, 2.50
        // Plus must carry KeypadModifier to open the window; Payment() then gives the window that
        // was opened.
        QTest::keyClick(code, Qt::Key_Plus, Qt::KeypadModifier);
        pay = Form().Payment();
    }
    // Set in SetUp; the tests use it to send keys to the scan field on the main form.
    QLineEdit* code = nullptr;
    PaymentWindow* pay = nullptr;
};

TEST_F(PaymentWindowTest, KeypadPlusOpensItWithTheAmountDue) {
    ASSERT_TRUE(pay->isVisible());
    EXPECT_EQ(pay->windowTitle(), "收钱");
    EXPECT_EQ(pay->dueField->text(), "5.00");
    EXPECT_EQ(pay->tenderedField->text(), "0");
    // The whole "0" is selected, so the first digit typed replaces it instead of being added after
    // it.
    EXPECT_EQ(pay->tenderedField->selectedText(), "0");
    EXPECT_EQ(pay->changeField->text(), "0");
    EXPECT_EQ(code->text(), "");
}

// Trace: "3" is below 5.00, and the change shows 0.00 rather than -2.00. "30" gives 25.00. The "x"
// is removed, leaving "30". "30.5" gives 25.50.
TEST_F(PaymentWindowTest, TheChangeFollowsEveryKeyAndALetterIsUndone) {
    pay->tenderedField->clear();
    TypeText(pay->tenderedField, "3");
    EXPECT_EQ(pay->changeField->text(), "0.00");
    TypeText(pay->tenderedField, "0");
    EXPECT_EQ(pay->changeField->text(), "25.00");
    TypeText(pay->tenderedField, "x");
    EXPECT_EQ(pay->tenderedField->text(), "30");
    TypeText(pay->tenderedField, ".5");
    EXPECT_EQ(pay->changeField->text(), "25.50");
}

// Settling clears the lines, moves the ticket number on to 2, and stores one header row and one
// line row for each scanned item. The window stays open to show the change until a key reaches the
// scan field.
TEST_F(PaymentWindowTest, EnterSettlesAndTheWindowStaysUntilTheNextKey) {
    pay->tenderedField->clear();
    TypeAndEnter(pay->tenderedField, "10");
    EXPECT_TRUE(pay->isVisible());
    EXPECT_EQ(pay->changeField->text(), "5.00");
    EXPECT_EQ(Form().lineList->topLevelItemCount(), 0);
    EXPECT_EQ(Form().ticketNumberLabel->text(), "0000000000002");
    EXPECT_EQ(Count("maintick"), 1);
    EXPECT_EQ(Count("tick"), 2);
    QTest::keyClick(code, Qt::Key_A);
    EXPECT_FALSE(pay->isVisible());
}

// A tender of 4 is below the 5.00 due, so a message box is shown and nothing is stored. Esc then
// closes the window but keeps both lines, and opening it again resets the tender to 0.
TEST_F(PaymentWindowTest, TooLittleIsRefusedAndEscKeepsTheTicket) {
    pay->tenderedField->clear();
    TypeAndEnter(pay->tenderedField, "4");
    EXPECT_EQ(BoxTexts().back(), "实收不能少于应收！请按ESC键取消信息");
    EXPECT_EQ(Count("maintick"), 0);
    QTest::keyClick(pay->tenderedField, Qt::Key_Escape);
    EXPECT_FALSE(pay->isVisible());
    EXPECT_EQ(Form().lineList->topLevelItemCount(), 2);
    QTest::keyClick(code, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(pay->tenderedField->text(), "0");
}

// Stored and printed is the change of the tender settled, never one the
// field showed for a tender since deleted.
class TenderMayFallShortTest : public PaymentWindowTest {
protected:
    // Written before the base SetUp, so the setting is already in place when the cashier logs in
    // and the window opens.
    void SetUp() override {
        SetSetting("INALL", "Pay", "是");  // a tender below the amount due settles
        PaymentWindowTest::SetUp();
    }
};

// Trace: "100" shows a change of 95.00. Three backspaces empty the field, and the change goes back
// to 0.00. With this setting, Enter then settles an empty tender, so the stored tender and change
// are zero and the printer output holds no "95.00".
TEST_F(TenderMayFallShortTest, ADeletedTenderLeavesNoStaleChange) {
    pay->tenderedField->clear();
    TypeText(pay->tenderedField, "100");
    EXPECT_EQ(pay->changeField->text(), "95.00");
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(pay->tenderedField, Qt::Key_Backspace);
    EXPECT_EQ(pay->changeField->text(), "0.00");
    QTest::keyClick(pay->tenderedField, Qt::Key_Return);
    ASSERT_EQ(Count("maintick"), 1);
    // The header row is read straight from the sales database, not from the window.
    data::Query head(folder.Sales());
    head.SetSql("select * from maintick");
    head.Open();
    EXPECT_EQ(head.FieldByName("找零").AsMoney(), Money());
    EXPECT_EQ(head.FieldByName("实收").AsMoney(), Money());
    EXPECT_EQ(folder.PrinterBytes().find("95.00"), std::string::npos);
    EXPECT_EQ(pay->changeField->text(), "0.00");
}

// The feed, next header and drawer come after the sale is stored: when only
// they fail, the sale stays stored, the cashier is told, and another Enter
// settles nothing more.
TEST_F(PaymentWindowTest, APrinterFailingAfterTheReceiptKeepsTheSaleAndSettlesOnce) {
    const std::filesystem::path printer = folder.File("lpt1");
    std::string receipt;
    {
        // At the commit of the sales database, the hook saves what the printer has received so
        // far. It then puts a directory in place of the printer file, so every later print write
        // fails. The hook is scoped to the block that ends after the Enter.
        test::AtCommit unplug(TheStation().Databases().sales, [&] {
            receipt = folder.PrinterBytes();
            std::filesystem::remove(printer);  // a directory in its place cannot be written
            std::filesystem::create_directory(printer);
            return false;
        });
        pay->tenderedField->clear();
        TypeAndEnter(pay->tenderedField, "10");
    }
    // The saved bytes already hold ticket 1, so the receipt is printed before the commit and only
    // the later printing fails.
    EXPECT_NE(receipt.find("0000000000001"), std::string::npos);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].caption, "错误");
    const std::string& text = boxes.Shown()[0].text;
    // rfind from position 0 returns 0 only when the text starts with this prefix.
    EXPECT_EQ(text.rfind("本单已结算并保存", 0), 0u) << text;
    EXPECT_NE(text.find("888"), std::string::npos) << text;
    EXPECT_NE(text.find(printer.string()), std::string::npos) << "names the printer: " << text;
    EXPECT_EQ(Count("maintick"), 1);
    EXPECT_EQ(Count("tick"), 2);
    EXPECT_EQ(Form().lineList->topLevelItemCount(), 0);
    EXPECT_EQ(Form().ticketNumberLabel->text(), "0000000000002");
    EXPECT_EQ(pay->changeField->text(), "5.00");
    // A second Enter on the window that is still open must not store the sale again.
    QTest::keyClick(pay->tenderedField, Qt::Key_Return);
    EXPECT_EQ(Count("maintick"), 1);
}

// A number too large for an amount is undone like a letter, without a box.
TEST_F(PaymentWindowTest, ATenderTooLargeForAnAmountIsUndoneSilently) {
    pay->tenderedField->clear();
    // Fourteen nines are still accepted and the change is exact. A fifteenth digit is removed,
    // just as a letter would be. A negative tender keeps at most fourteen nines after the sign.
    // "e3" is removed too, so an exponent cannot make the tender larger.
    TypeText(pay->tenderedField, "99999999999999");
    EXPECT_EQ(pay->changeField->text(), "99999999999994.00");
    TypeText(pay->tenderedField, "9");
    EXPECT_EQ(pay->tenderedField->text(), "99999999999999");
    pay->tenderedField->clear();
    TypeText(pay->tenderedField, "-999999999999999");
    EXPECT_EQ(pay->tenderedField->text(), "-99999999999999");
    TypeText(pay->tenderedField, "e3");
    EXPECT_EQ(pay->tenderedField->text(), "-99999999999999");
    // If a box was shown, the failure message prints its text.
    EXPECT_TRUE(boxes.Shown().empty()) << BoxTexts().front();
    EXPECT_EQ(Count("maintick"), 0);
}

}  // namespace
}  // namespace pos

namespace pos {
namespace {

// The same fixture under a separate name groups the tests of repeated or unmatched key events.
class DoubleSubmitTest : public PaymentWindowTest {};

TEST_F(DoubleSubmitTest, ABouncedOrRepeatedEnterSettlesOnce) {
    pay->tenderedField->clear();
    TypeText(pay->tenderedField, "10");
    // Enter held down: presses repeat, then one release.
    QTest::keyPress(pay->tenderedField, Qt::Key_Return);
    // The last argument marks the event as auto-repeat, as a key held down sends it.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r", true);
    QApplication::sendEvent(pay->tenderedField, &repeat);
    QTest::keyRelease(pay->tenderedField, Qt::Key_Return);
    // A bounce: another press and release on the still visible window.
    QTest::keyClick(pay->tenderedField, Qt::Key_Return);
    EXPECT_EQ(Count("maintick"), 1);
    // Only the first press settles: the ticket number moves on once, to 2.
    EXPECT_EQ(Form().ticketNumberLabel->text(), "0000000000002");
    // Reopened, it settles the next ticket.
    TypeAndEnter(code, "100001");
    QTest::keyClick(code, Qt::Key_Plus, Qt::KeypadModifier);
    pay->tenderedField->clear();
    TypeAndEnter(pay->tenderedField, "5");
    EXPECT_EQ(Count("maintick"), 2);
}

// A key release whose press did not reach this window is ignored. A plus release does not open the
// window, an Esc release does not clear the scan field, and an Enter release does not settle. Only
// the full click after it stores the sale.
TEST_F(DoubleSubmitTest, AKeyLetGoWithoutItsPressHereOpensAndSettlesNothing) {
    // Presses that went to a message box, closed by them, leave only their
    // releases to the windows below.
    QTest::keyClick(pay->tenderedField, Qt::Key_Escape);
    ASSERT_FALSE(pay->isVisible());
    TypeText(code, "12");
    QTest::keyRelease(code, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_FALSE(pay->isVisible());
    QTest::keyRelease(code, Qt::Key_Escape);
    EXPECT_EQ(code->text(), "12") << "the code field is emptied only by its own Esc";

    code->clear();
    QTest::keyClick(code, Qt::Key_Plus, Qt::KeypadModifier);
    ASSERT_TRUE(pay->isVisible());
    pay->tenderedField->clear();
    TypeText(pay->tenderedField, "10");
    QTest::keyRelease(pay->tenderedField, Qt::Key_Return);
    EXPECT_EQ(Count("maintick"), 0);
    QTest::keyClick(pay->tenderedField, Qt::Key_Return);
    EXPECT_EQ(Count("maintick"), 1);
}

}  // namespace
}  // namespace pos
