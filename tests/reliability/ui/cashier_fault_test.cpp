// The printer going away before or in the middle of each printing burst at the
// cashier window, by keys. The cashier sees one error box, every ticket is
// stored whole or not at all, and once the printer is back the same command
// works and the window goes on selling.
#include "reliability/ui/cashier_fault_fixture.h"

namespace pos::fault_test {

// Where the window and the sales file stand just before the burst.
struct Before {
    Stored stored;
    std::string dump;
    TicketNumber number;
    std::vector<QStringList> rows;
};

// False when the sales file holds anything but the whole expected change.
bool ExpectOutcome(CashierFault& t, const Before& before, const Outcome& expected,
                   const char* when) {
    SCOPED_TRACE(when);
    const Stored change = t.StoredNow() - before.stored;
    EXPECT_EQ(change, expected.stored);
    bool whole = change == expected.stored;
    // Nothing stored means the sales file is exactly as it was.
    if (expected.stored == Stored{}) {
        const std::string dump = t.SalesDump();
        EXPECT_EQ(dump, before.dump);
        whole = whole && dump == before.dump;
    }
    EXPECT_EQ(t.Lines(), expected.lines);
    // The same ticket on screen: every line as it was.
    if (expected.lines == static_cast<int>(before.rows.size()) && expected.number == 0) {
        EXPECT_EQ(t.ScreenRows(), before.rows);
    }
    EXPECT_EQ(
        t.Form().ticketNumberLabel->text().toStdString(),
        FormatTicketNumber(before.number.prefix, before.number.counter + expected.number));
    return whole;
}

TEST_P(CashierFault, OneErrorBoxAndEveryTicketWholeOrNotStored) {
    const BurstCase& c = GetParam();
    SetSetting("PrinterSetup", "printstyle", c.printMode);
    ASSERT_TRUE(CashierLogsIn());
    Form().show();
    c.setup(*this);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(ToldTexts(), std::vector<std::string>{});

    const Before before{StoredNow(), SalesDump(), TheStation().Ticket(), ScreenRows()};
    ASSERT_EQ(Form().ticketNumberLabel->text().toStdString(), before.number.Text());
    std::optional<VanishingQueue> queue;
    if (c.fault == Fault::kGoneBefore) {
        UnplugPrinter();
    } else if (!IsPrinterFault(c.fault)) {
        RefuseWrites(c.fault);
    } else {
        queue.emplace(folder.File("lpt1"));
        // A pipe that could hold the whole burst would let it succeed.
        ASSERT_EQ(queue->PipeSize(), kPipeSize);
    }
    ASSERT_FALSE(HasFatalFailure());

    c.burst(*this);

    std::string taken;
    if (queue)
        taken = queue->Taken();
    ExpectTheOneErrorBox(c);
    ASSERT_EQ(Told().size(), 1u);
    EXPECT_EQ(Told()[0].caption, "错误");
    EXPECT_EQ(Told()[0].icon, BoxIcon::Error);
    EXPECT_EQ(boxes.UnexpectedQuestions(), 0);
    EXPECT_EQ(boxes.PendingAnswers(), 0u);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    if (!ExpectOutcome(*this, before, c.afterFailure, "after the failure"))
        ++partialWrites;
    if (c.check != nullptr)
        c.check(*this);

    if (IsPrinterFault(c.fault))
        PlugPrinterBack();
    else
        AllowWrites();
    c.retry(*this);
    const std::string printed = folder.PrinterBytes();
    ExpectTheOneErrorBox(c);
    if (IsPrinterFault(c.fault)) {
        EXPECT_FALSE(printed.empty());
    }
    ExpectOutcome(*this, before, c.afterRetry, "after the retry");
    if (queue) {
        // The queue had the start of the very burst that now prints whole, and
        // the burst is far bigger than what the queue could take.
        EXPECT_EQ(taken, printed.substr(0, kTaken));
        EXPECT_GT(printed.size(), 2 * (kPipeSize + kTaken));
    }

    // The window takes the next scan.
    const int lines = Lines();
    Scan("100004");
    ASSERT_EQ(Lines(), lines + 1);
    EXPECT_EQ(Row(lines)[1], "100004");
    ExpectTheOneErrorBox(c);
}

const BurstCase kCases[] = {
    {"OpenDrawerCode",
     Fault::kGoneBefore,
     kAtSettlement,
     [](CashierFault& t) { t.ShortTicket(); },
     [](CashierFault& t) { t.Scan("888"); },
     {{}, 3, 0},
     // The code stays for Enter to try the drawer again.
     [](CashierFault& t) {
         EXPECT_EQ(t.Code()->text(), "888");
         EXPECT_EQ(t.Code()->selectedText(), "888");
     },
     [](CashierFault& t) {
         QTest::keyClick(t.Code(), Qt::Key_Return);
         EXPECT_EQ(t.folder.PrinterBytes(), std::string("\x1b\x70\x00\x3c\xff", 5));
         EXPECT_EQ(t.Code()->text(), "");
     },
     {{}, 3, 0}},

    // The cashier goes on selling: the next scan replaces the code.
    {"OpenDrawerCodeThenAScan",
     Fault::kGoneBefore,
     kAtSettlement,
     [](CashierFault& t) { t.ShortTicket(); },
     [](CashierFault& t) { t.Scan("888"); },
     {{}, 3, 0},
     nullptr,
     [](CashierFault& t) {
         // Typed over the field as it stands, as a scanner does.
         test::TypeText(t.Code(), "100005");
         QTest::keyClick(t.Code(), Qt::Key_Return);
         EXPECT_EQ(t.Row(3)[1], "100005");
         // And the drawer opens when asked again.
         t.Scan("888");
         EXPECT_EQ(t.folder.PrinterBytes(), std::string("\x1b\x70\x00\x3c\xff", 5));
     },
     {{}, 4, 0}},

    {"ItemLineInInstantMode",
     Fault::kGoneBefore,
     kInstant,
     [](CashierFault& t) { t.ShortTicket(); },
     [](CashierFault& t) {
         ModalScript script;
         script.Then("LineInputDialog", [](QWidget* w) {
             TypeAndEnter(test::Child<QLineEdit>(w, "valueField"), "3");
         });
         QTest::keyClick(t.Code(), Qt::Key_F2);
         t.Scan("100005");
     },
     {{}, 4, 0},
     // The line is on the ticket; the quantity is not left for the next line.
     [](CashierFault& t) {
         EXPECT_EQ(t.Row(3)[1], "100005");
         EXPECT_EQ(t.Row(3)[5], "3");
         EXPECT_EQ(t.Form().pendingQuantityField->text(), "1");
         EXPECT_EQ(t.Code()->text(), "");
     },
     [](CashierFault& t) { t.Scan("100006"); },
     {{}, 5, 0}},

    {"DeletionNoteInInstantMode",
     Fault::kGoneBefore,
     kInstant,
     [](CashierFault& t) { t.ShortTicket(); },
     [](CashierFault& t) { t.DeleteLine("2"); },
     {{}, 2, 0},
     // The line is gone even without its note, and the rest renumbered.
     [](CashierFault& t) {
         EXPECT_EQ(t.Row(0)[0], "1");
         EXPECT_EQ(t.Row(0)[1], "100001");
         EXPECT_EQ(t.Row(1)[0], "2");
         EXPECT_EQ(t.Row(1)[1], "100003");
         EXPECT_EQ(t.Form().totalDisplay->text(), "￥7.50");
     },
     [](CashierFault& t) {
         t.DeleteLine("1");
         EXPECT_EQ(t.folder.PrinterBytes(), DeletionNote("可口可乐 小装", "1"));
     },
     {{}, 1, 0}},

    {"SettlementReceipt",
     Fault::kGoneBefore,
     kAtSettlement,
     [](CashierFault& t) { t.ShortTicket(); },
     [](CashierFault& t) { t.Pay(); },
     {{}, 3, 0},
     // Still open, so Enter settles the same ticket once the printer is back.
     [](CashierFault& t) { EXPECT_TRUE(t.Payment()->isVisible()); },
     [](CashierFault& t) { TypeAndEnter(t.Payment()->tenderedField, "5000"); },
     {{1, 3, 0, 0, 1}, 0, 1}},

    {"SettlementInInstantMode",
     Fault::kGoneBefore,
     kInstant,
     [](CashierFault& t) { t.ShortTicket(); },
     [](CashierFault& t) { t.Pay(); },
     {{}, 3, 0},
     [](CashierFault& t) { EXPECT_TRUE(t.Payment()->isVisible()); },
     [](CashierFault& t) { TypeAndEnter(t.Payment()->tenderedField, "5000"); },
     {{1, 3, 0, 0, 1}, 0, 1}},

    // The hold is stored before its print: the held ticket is whole, and the
    // window is ready for the next customer.
    {"HoldInInstantMode",
     Fault::kGoneBefore,
     kInstant,
     [](CashierFault& t) { t.ShortTicket(); },
     [](CashierFault& t) { t.Hold(); },
     {{0, 0, 1, 3, 1}, 0, 1},
     nullptr,
     [](CashierFault& t) { t.Recall(); },
     {{0, 0, 1, 3, 1}, 3, 0}},

    {"RecallInInstantMode",
     Fault::kGoneBefore,
     kInstant,
     [](CashierFault& t) {
         t.ShortTicket();
         t.Hold();
     },
     [](CashierFault& t) { t.Menu('8', "HeldTicketsWindow", CashierFault::EnterFailsThenEsc()); },
     {{}, 0, 0},
     // Still held, and nothing of it taken on the new ticket.
     [](CashierFault& t) {
         EXPECT_FALSE(t.Form().Desk()->Ticket().RecalledFromHold);
         EXPECT_TRUE(t.Form().Desk()->Ticket().TicketTotal.IsZero());
         EXPECT_EQ(t.Form().totalDisplay->text(), "￥0.00");
     },
     [](CashierFault& t) {
         t.Recall();
         ASSERT_EQ(t.Lines(), 3);
         t.Pay();
     },
     {{1, 3, -1, -3, 1}, 0, 1}},

    {"ReprintFromTheBrowser",
     Fault::kGoneBefore,
     kAtSettlement,
     [](CashierFault& t) {
         t.ShortTicket();
         t.Pay();
     },
     [](CashierFault& t) { t.Menu('9', "TicketBrowserWindow", CashierFault::EnterFailsThenEsc()); },
     {{}, 0, 0},
     nullptr,
     [](CashierFault& t) { t.Reprint(); },
     {{}, 0, 0}},

    // The cashier said yes: the ticket is gone whether or not the next header prints.
    {"ClearAllInInstantMode",
     Fault::kGoneBefore,
     kInstant,
     [](CashierFault& t) { t.ShortTicket(); },
     [](CashierFault& t) { t.ClearAll(); },
     {{}, 0, 0},
     [](CashierFault& t) { EXPECT_EQ(t.Form().totalDisplay->text(), "￥0.00"); },
     [](CashierFault& t) {
         t.ClearAll();
         EXPECT_EQ(t.folder.PrinterBytes(),
                   PrintHeader("32", "恒远超市", "人民路88号", "0571-88886666"));
     },
     {{}, 0, 0}},

    {"LongSettlementReceipt",
     Fault::kGoneInTheMiddle,
     kAtSettlement,
     [](CashierFault& t) { t.LongTicket(); },
     [](CashierFault& t) { t.Pay(); },
     {{}, kLongTicket, 0},
     [](CashierFault& t) { EXPECT_TRUE(t.Payment()->isVisible()); },
     [](CashierFault& t) { TypeAndEnter(t.Payment()->tenderedField, "5000"); },
     {{1, kLongTicket, 0, 0, 1}, 0, 1}},

    {"LongRecall",
     Fault::kGoneInTheMiddle,
     kInstant,
     [](CashierFault& t) {
         t.LongTicket();
         t.Hold();
     },
     [](CashierFault& t) { t.Menu('8', "HeldTicketsWindow", CashierFault::EnterFailsThenEsc()); },
     {{}, 0, 0},
     [](CashierFault& t) { EXPECT_FALSE(t.Form().Desk()->Ticket().RecalledFromHold); },
     [](CashierFault& t) {
         t.Recall();
         ASSERT_EQ(t.Lines(), kLongTicket);
         t.Pay();
     },
     {{1, kLongTicket, -1, -kLongTicket, 1}, 0, 1}},

    {"LongReprint",
     Fault::kGoneInTheMiddle,
     kAtSettlement,
     [](CashierFault& t) {
         t.LongTicket();
         t.Pay();
     },
     [](CashierFault& t) { t.Menu('9', "TicketBrowserWindow", CashierFault::EnterFailsThenEsc()); },
     {{}, 0, 0},
     nullptr,
     [](CashierFault& t) { t.Reprint(); },
     {{}, 0, 0}},
};

INSTANTIATE_TEST_SUITE_P(Bursts, CashierFault, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace pos::fault_test
