// Holding a ticket, serving the next customer, recalling and settling it,
// all through the cashier window's menu and keys.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include "checkout/ui/payment_window.h"
#include "data/query.h"
#include "ticket_core/ticket_number.h"
#include "support/ui/modal_script.h"
#include "support/ui/station_window_fixture.h"

namespace pos {
namespace {

using test::ModalScript;
using test::TypeAndEnter;

// Demo station in settlement print mode, with a cashier logged in and the cashier form shown. Keys
// go to the form's code field.
class HoldAndRecallTest : public test::StationWindowTest {
protected:
    HoldAndRecallTest() : StationWindowTest(/*demo=*/true) {}
    void SetUp() override {
        SetSetting("PrinterSetup", "printstyle", "结算打印");
        ASSERT_TRUE(CashierLogsIn());
        Form().show();
        code = Form().codeField;
    }
    // The ModalScript is set up before the '.' key because the command menu opens modally from
    // that key. The script answers the menu with the given item key.
    void Menu(char item) {
        ModalScript script;
        script.Then("commandMenu", [item](QWidget* menu) { QTest::keyClick(menu, item); });
        QTest::keyClick(code, '.');
    }
    // The keypad '+' opens the payment window. The tendered field is cleared before typing, so
    // only the given amount is entered.
    void Pay(const QString& tendered) {
        QTest::keyClick(code, Qt::Key_Plus, Qt::KeypadModifier);
        PaymentWindow* pay = Form().Payment();
        pay->tenderedField->clear();
        TypeAndEnter(pay->tenderedField, tendered);
    }
    // Settled ticket numbers from maintick, highest first.
    std::vector<std::string> Stored() {
        data::Query q(folder.Sales());
        q.SetSql("select * from maintick order by 发票编号 Desc");
        q.Open();
        std::vector<std::string> numbers;
        for (; !q.Eof(); q.Next())
            numbers.push_back(q.FieldByName("发票编号").AsText());
        return numbers;
    }
    QLineEdit* code = nullptr;
};

// Ticket 1 is held and ticket 2 is sold. Recalling and settling ticket 1 then uses its own number,
// and the counter moves past the one reserved during the recall.
TEST_F(HoldAndRecallTest, AHeldTicketIsSettledUnderItsNumberLeavingAGap) {
    TypeAndEnter(code, "100001");
    TypeAndEnter(code, "100002");
    Menu('7');  // hold ticket 1
    EXPECT_EQ(Form().lineList->topLevelItemCount(), 0);
    EXPECT_EQ(Form().ticketNumberLabel->text(), "0000000000002");
    // One header row and one row for each of the two lines.
    EXPECT_EQ(Count("tempMtick"), 1);
    EXPECT_EQ(Count("temptick"), 2);

    TypeAndEnter(code, "100003");  // the next customer, ticket 2
    Pay("20");
    EXPECT_EQ(Stored(), std::vector<std::string>{"0000000000002"});

    // Menu item 8 opens the held-ticket window, whose field already holds the newest held number.
    // Return recalls that ticket.
    ModalScript script;
    script.Then("commandMenu", [](QWidget* menu) { QTest::keyClick(menu, '8'); })
        .Then("HeldTicketsWindow", [](QWidget* w) {
            auto* box = test::Child<QLineEdit>(w, "numberField");
            EXPECT_EQ(box->text(), "0000000000001");  // the newest held ticket
            QTest::keyClick(box, Qt::Key_Return);
        });
    QTest::keyClick(code, '.');
    EXPECT_EQ(Form().lineList->topLevelItemCount(), 2);
    EXPECT_EQ(Form().ticketNumberLabel->text(), "0000000000001");
    EXPECT_EQ(Form().totalDisplay->text(), "￥6.25");

    Pay("20");
    EXPECT_EQ(Stored(), (std::vector<std::string>{"0000000000002", "0000000000001"}));
    EXPECT_EQ(Count("tempMtick"), 0);
    EXPECT_EQ(Count("temptick"), 0);
    // Three line rows: two from ticket 1 and one from ticket 2.
    EXPECT_EQ(Count("tick"), 3);
    // Number 3 was reserved while ticket 1 was recalled and is never used.
    EXPECT_EQ(Form().ticketNumberLabel->text(), "0000000000004");
    // The stored next number agrees with the label.
    EXPECT_EQ(LoadNextTicketNumber(folder.Sales())->Text(), "0000000000004");
}

// Clearing a recalled ticket returns the screen to number 2, the one reserved before, and keeps
// ticket 1 held. Ticket 1 can then be recalled again and settled without a save failure.
TEST_F(HoldAndRecallTest, AClearedRecalledTicketStaysHeldAndLendsNoNumberToTheNext) {
    TypeAndEnter(code, "100001");
    Menu('7');  // ticket 1 held; 2 is the new ticket
    ModalScript recall;
    recall.Then("commandMenu", [](QWidget* menu) { QTest::keyClick(menu, '8'); })
        .Then("HeldTicketsWindow", [](QWidget* w) {
            QTest::keyClick(test::Child<QLineEdit>(w, "numberField"), Qt::Key_Return);
        });
    QTest::keyClick(code, '.');
    ASSERT_EQ(Form().ticketNumberLabel->text(), "0000000000001");

    // The queued Yes answers the confirmation that clear-all asks for.
    boxes.QueueAnswer(BoxAnswer::Yes);
    QTest::keyClick(code, Qt::Key_Escape);  // clear-all
    EXPECT_EQ(Form().ticketNumberLabel->text(), "0000000000002");
    EXPECT_EQ(Count("tempMtick"), 1);  // still held

    TypeAndEnter(code, "100002");
    Pay("20");
    EXPECT_EQ(Stored(), std::vector<std::string>{"0000000000002"});

    ModalScript again;
    again.Then("commandMenu", [](QWidget* menu) { QTest::keyClick(menu, '8'); })
        .Then("HeldTicketsWindow", [](QWidget* w) {
            auto* box = test::Child<QLineEdit>(w, "numberField");
            EXPECT_EQ(box->text(), "0000000000001");
            QTest::keyClick(box, Qt::Key_Return);
        });
    QTest::keyClick(code, '.');
    ASSERT_EQ(Form().ticketNumberLabel->text(), "0000000000001");
    Pay("20");
    EXPECT_EQ(Stored(), (std::vector<std::string>{"0000000000002", "0000000000001"}));
    EXPECT_EQ(Count("tempMtick"), 0);
    // No message box during the whole test may report 保存失败!.
    for (const Box& box : boxes.Shown())
        EXPECT_NE(box.text, "保存失败!");
    EXPECT_EQ(Form().lineList->topLevelItemCount(), 0);
}

}  // namespace
}  // namespace pos

namespace pos {
namespace {

// With lines on the desk, menu item 9 shows a message asking to save or cancel the current ticket
// first. After payment, the browser opens on the newest settled number, and Return reprints it.
TEST_F(HoldAndRecallTest, TheBrowserOpensOnlyWithAnEmptyTicketAndReprintsTheNewest) {
    TypeAndEnter(code, "100001");
    Menu('9');
    EXPECT_EQ(BoxTexts().back(), "请先保存或取消当前发票数据！");
    Pay("10");
    // Taken after the payment, so any growth can only come from the reprint.
    std::string before = folder.PrinterBytes();
    ModalScript script;
    script.Then("commandMenu", [](QWidget* menu) { QTest::keyClick(menu, '9'); })
        .Then("TicketBrowserWindow", [](QWidget* w) {
            auto* box = test::Child<QLineEdit>(w, "numberField");
            EXPECT_EQ(box->text(), "0000000000001");
            QTest::keyClick(box, Qt::Key_Return);  // reprints and closes
        });
    QTest::keyClick(code, '.');
    EXPECT_GT(folder.PrinterBytes().size(), before.size());
    EXPECT_EQ(Form().ticketNumberLabel->text(),
              "0000000000002");  // nothing of the new ticket changed
}

}  // namespace
}  // namespace pos
