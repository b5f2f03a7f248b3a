// The sales file refusing the writes of settlement, hold and deletion at the
// cashier window: the one error box, nothing stored, and the same command
// working once the file takes writes again.
#include "reliability/ui/cashier_fault_fixture.h"

namespace pos::fault_test {

// The sales file refusing the write a command needs: the command stores
// nothing, says so, and works once the file takes writes again.
const BurstCase kSalesFileCases[] = {
    {"SettlementOnAReadOnlySalesFile",
     Fault::kSalesReadOnly,
     kAtSettlement,
     [](CashierFault& t) { t.ShortTicket(); },
     [](CashierFault& t) { t.Pay(); },
     {{}, 3, 0},
     [](CashierFault& t) { EXPECT_TRUE(t.Payment()->isVisible()); },
     [](CashierFault& t) { TypeAndEnter(t.Payment()->tenderedField, "5000"); },
     {{1, 3, 0, 0, 1}, 0, 1},
     "保存失败!"},

    {"LongSettlementOnAFullSalesFile",
     Fault::kSalesFull,
     kAtSettlement,
     [](CashierFault& t) { t.LongTicket(); },
     [](CashierFault& t) { t.Pay(); },
     {{}, kLongTicket, 0},
     [](CashierFault& t) { EXPECT_TRUE(t.Payment()->isVisible()); },
     [](CashierFault& t) { TypeAndEnter(t.Payment()->tenderedField, "5000"); },
     {{1, kLongTicket, 0, 0, 1}, 0, 1},
     "保存失败!"},

    // The ticket stays on screen under its number, to be held again or paid.
    {"HoldOnAReadOnlySalesFile",
     Fault::kSalesReadOnly,
     kAtSettlement,
     [](CashierFault& t) { t.ShortTicket(); },
     [](CashierFault& t) { t.Hold(); },
     {{}, 3, 0},
     nullptr,
     [](CashierFault& t) { t.Hold(); },
     {{0, 0, 1, 3, 1}, 0, 1},
     "readonly"},

    {"LongHoldOnAFullSalesFile",
     Fault::kSalesFull,
     kAtSettlement,
     [](CashierFault& t) { t.LongTicket(); },
     [](CashierFault& t) { t.Hold(); },
     {{}, kLongTicket, 0},
     nullptr,
     [](CashierFault& t) { t.Hold(); },
     {{0, 0, 1, kLongTicket, 1}, 0, 1},
     "full"},

    // Keypad "-" in the browser deletes the ticket shown; refused, the browser
    // stays open with the ticket listed.
    {"BrowserDeletionOnAReadOnlySalesFile",
     Fault::kSalesReadOnly,
     kAtSettlement,
     [](CashierFault& t) {
         t.ShortTicket();
         t.Pay();
     },
     [](CashierFault& t) {
         t.Menu('9', "TicketBrowserWindow", [](QWidget* w) {
             auto* number = test::Child<QLineEdit>(w, "numberField");
             const QString shown = number->text();
             QTest::keyClick(number, Qt::Key_Minus, Qt::KeypadModifier);
             EXPECT_TRUE(w->isVisible());
             EXPECT_EQ(number->text(), shown);
             QTest::keyClick(number, Qt::Key_Escape);
         });
     },
     {{}, 0, 0},
     nullptr,
     [](CashierFault& t) {
         t.Menu('9', "TicketBrowserWindow", [](QWidget* w) {
             auto* number = test::Child<QLineEdit>(w, "numberField");
             QTest::keyClick(number, Qt::Key_Minus, Qt::KeypadModifier);
             EXPECT_EQ(number->text(), "") << "no ticket left";
             QTest::keyClick(number, Qt::Key_Escape);
         });
     },
     {{-1, -3, 0, 0, 0}, 0, 0},
     "readonly"},
};

INSTANTIATE_TEST_SUITE_P(SalesFile, CashierFault, ::testing::ValuesIn(kSalesFileCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace pos::fault_test
