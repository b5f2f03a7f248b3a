// Faults from outside met at the cashier window, by keys: the printer going
// away before or in the middle of each printing burst, and the sales file
// refusing the writes of settlement, hold and deletion. The cashier sees one
// error box, every ticket is stored whole or not at all, and once the fault
// is mended the same command works and the window goes on selling.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "checkout/ui/payment_window.h"
#include "data/query.h"
#include "data/ticket_number.h"
#include "platform/receipt_layout.h"
#include "support/harness_report.h"
#include "support/message_text.h"
#include "support/ui/modal_script.h"
#include "support/ui/station_window_fixture.h"
#include "support/vanishing_queue.h"
#include "support/write_refusal.h"

namespace pos {
namespace {

namespace fs = std::filesystem;
using test::ModalScript;
using test::TypeAndEnter;
using test::VanishingQueue;

constexpr std::size_t kTaken = test::VanishingQueue::kTaken;
constexpr std::size_t kPipeSize = test::VanishingQueue::kPipeSize;
// Some 9 KB of item lines: twice the pipe and what the queue takes, and more.
constexpr int kLongTicket = 300;

enum class Fault {
    kGoneBefore,       // a print queue without a reader: the open fails at once
    kGoneInTheMiddle,  // the VanishingQueue: a write fails after the first bytes
    kSalesFull,        // the station's sales connection may not grow the file
    kSalesReadOnly,    // the station's sales connection may not change the file
};

bool IsPrinterFault(Fault fault) {
    return fault == Fault::kGoneBefore || fault == Fault::kGoneInTheMiddle;
}

// Rows of the sales file a burst may touch, and the stored ticket counter.
struct Stored {
    int maintick = 0;
    int tick = 0;
    int tempMtick = 0;
    int temptick = 0;
    std::int64_t counter = 0;

    bool operator==(const Stored&) const = default;
    Stored operator-(const Stored& o) const {
        return {maintick - o.maintick, tick - o.tick, tempMtick - o.tempMtick,
                temptick - o.temptick, counter - o.counter};
    }
};

std::ostream& operator<<(std::ostream& out, const Stored& s) {
    return out << "{maintick " << s.maintick << ", tick " << s.tick << ", tempMtick " << s.tempMtick
               << ", temptick " << s.temptick << ", counter " << s.counter << "}";
}

// Where things stand after a step, against just before the burst.
struct Outcome {
    Stored stored;  // rows added (negative: removed) and counter steps
    int lines;      // lines on the cashier window
    int number;     // the ticket number shown, in steps from the one shown before
};

class CashierFault;
using Step = void (*)(CashierFault&);

struct BurstCase {
    const char* name;
    Fault fault;
    const char* printMode;
    Step setup;  // what the burst works on, made with the printer in place
    Step burst;  // the keys that start the burst
    Outcome afterFailure;
    Step check;  // what else the failure must leave as it was; may be null
    Step retry;  // the cashier's next try, the fault mended
    Outcome afterRetry;
    // For a sales-file fault: what the one error box says, in part (the
    // engine's own words follow the station's).
    const char* boxSays = nullptr;
};

// Failures name the case, not its bytes.
void PrintTo(const BurstCase& c, std::ostream* out) {
    *out << c.name;
}

class CashierFault : public test::StationWindowTest,
                     public ::testing::WithParamInterface<BurstCase> {
public:
    CashierFault() : StationWindowTest(/*demo=*/true) {}
    void TearDown() override { test::ReportFaultCase(partialWrites); }

    // Cases whose failure left the sales file neither as it was nor whole.
    int partialWrites = 0;

    using StationWindowTest::boxes;
    using StationWindowTest::folder;
    using StationWindowTest::Form;

    QLineEdit* Code() { return Form().codeField; }
    PaymentWindow* Payment() { return Form().Payment(); }
    void Scan(const QString& text) { TypeAndEnter(Code(), text); }
    int Lines() { return Form().lineList->topLevelItemCount(); }
    QStringList Row(int i) {
        QStringList texts;
        if (QTreeWidgetItem* item = Form().lineList->topLevelItem(i)) {
            for (int c = 0; c < 7; ++c)
                texts << item->text(c);
        }
        return texts;
    }
    std::vector<QStringList> ScreenRows() {
        std::vector<QStringList> rows;
        for (int i = 0; i < Lines(); ++i)
            rows.push_back(Row(i));
        return rows;
    }

    void ShortTicket() {
        for (const char* goods : {"100001", "100002", "100003"})  // 2.50, 3.75 and 5.00
            Scan(goods);
    }
    void LongTicket() {
        for (int i = 0; i < kLongTicket; ++i)
            Scan(i % 2 == 0 ? "100001" : "100002");
        ASSERT_EQ(Lines(), kLongTicket);
    }
    // The popup menu's item by its number key, then each window it opens.
    void Menu(char item, const char* window = nullptr, ModalScript::Action inWindow = nullptr) {
        ModalScript script;
        script.Then("commandMenu", [item](QWidget* menu) { QTest::keyClick(menu, item); });
        if (window != nullptr)
            script.Then(window, std::move(inWindow));
        QTest::keyClick(Code(), '.');
    }
    // Keypad "+" opens the payment window; Enter with the tender settles.
    void Pay() {
        QTest::keyClick(Code(), Qt::Key_Plus, Qt::KeypadModifier);
        ASSERT_TRUE(Payment()->isVisible());
        TypeAndEnter(Payment()->tenderedField, "5000");
    }
    void Hold() { Menu('7'); }
    // Recalls the newest held ticket with Enter in the held-ticket window.
    void Recall() {
        Menu('8', "HeldTicketsWindow", [](QWidget* w) {
            QTest::keyClick(test::Child<QLineEdit>(w, "numberField"), Qt::Key_Return);
        });
    }
    // Enter on the newest ticket's number reprints it and closes the browser.
    void Reprint() {
        Menu('9', "TicketBrowserWindow", [](QWidget* w) {
            QTest::keyClick(test::Child<QLineEdit>(w, "numberField"), Qt::Key_Return);
        });
    }
    // A window whose command failed stays open with nothing done; Esc leaves it.
    static ModalScript::Action EnterFailsThenEsc() {
        return [](QWidget* w) {
            auto* box = test::Child<QLineEdit>(w, "numberField");
            QTest::keyClick(box, Qt::Key_Return);
            EXPECT_TRUE(w->isVisible());
            QTest::keyClick(box, Qt::Key_Escape);
        };
    }
    void ClearAll() {
        boxes.QueueAnswer(BoxAnswer::Yes);
        QTest::keyClick(Code(), Qt::Key_Escape);
    }
    void DeleteLine(const char* number) {
        ModalScript script;
        script.Then("DeleteLineDialog", [number](QWidget* w) {
            TypeAndEnter(test::Child<QLineEdit>(w, "lineNumberField"), number);
        });
        QTest::keyClick(Code(), Qt::Key_Minus, Qt::KeypadModifier);
    }

    Stored StoredNow() {
        return {Count("maintick"), Count("tick"), Count("tempMtick"), Count("temptick"),
                data::LoadNextTicketNumber(folder.Sales())->counter};
    }
    // Every row of every table a burst may touch, as text.
    std::string SalesDump() {
        std::string dump;
        for (const char* table : {"maintick", "tick", "tempMtick", "temptick", "Ticknum"}) {
            data::Query q(folder.Sales());
            q.SetSql(std::string("select * from ") + table);
            q.Open();
            dump += std::string(table) + "\n";
            for (q.First(); !q.Eof(); q.Next()) {
                for (int c = 0; c < static_cast<int>(q.FieldNames().size()); ++c)
                    dump += q.FieldAt(c).AsText() + "|";
                dump += "\n";
            }
        }
        return dump;
    }
    std::vector<Box> Told() const {
        std::vector<Box> told;
        for (const Box& box : boxes.Shown()) {
            if (box.buttons == BoxButtons::Ok)
                told.push_back(box);
        }
        return told;
    }
    std::vector<std::string> ToldTexts() const {
        std::vector<std::string> texts;
        for (const Box& box : Told())
            texts.push_back(box.text);
        return texts;
    }
    // What is wrong and what to check, in words the cashier acts on; the
    // system's own words only as the last line.
    std::string ErrorText(Fault fault) const {
        const std::string device = folder.File("lpt1").string();
        return fault == Fault::kGoneBefore
                   ? "打印机未就绪（" + device +
                         "）：打印机没有连接、没有开机，或打印队列没有运行。请检查打印机的电源和数"
                         "据线，确认打印机已开机，然后再试。\n（详细信息：" +
                         std::strerror(ENXIO) + "）"
                   : "打印机写入失败（" + device +
                         "）：打印中途与打印机的连接断开了（打印队列已停止接收）。请检查打印机的电"
                         "源、数据线和打印队列，然后再试。\n（详细信息：" +
                         std::strerror(EPIPE) + "）";
    }
    void UnplugPrinter() {
        fs::remove(folder.File("lpt1"));
        ASSERT_EQ(::mkfifo(folder.File("lpt1").c_str(), 0600), 0);
    }
    void PlugPrinterBack() {
        fs::remove(folder.File("lpt1"));
        std::ofstream(folder.File("lpt1")).flush();
    }
    // On the station's own connection to the sales file; full leaves no room at all.
    void RefuseWrites(Fault fault) {
        test::RefuseWrites(SalesHandle(), fault == Fault::kSalesReadOnly ? test::Refusal::ReadOnly
                                                                         : test::Refusal::Full);
    }
    void AllowWrites() { test::AllowWrites(SalesHandle()); }
    void ExpectTheOneErrorBox(const BurstCase& c) {
        const std::vector<std::string> texts = ToldTexts();
        if (c.boxSays == nullptr) {
            EXPECT_EQ(texts, std::vector<std::string>{ErrorText(c.fault)});
            return;
        }
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_NE(texts[0].find(c.boxSays), std::string::npos) << texts[0];
        // Whatever the station's own words, the box says which file refused
        // and keeps the engine's words for the last line.
        const test::MessageParts parts = test::SplitMessage(texts[0]);
        EXPECT_NE(parts.main.find("销售数据文件 " + folder.File("LXdata.mdb").string()),
                  std::string::npos)
            << texts[0];
        EXPECT_NE(parts.detail, "") << texts[0];
        EXPECT_EQ(parts.main.find(parts.detail), std::string::npos) << texts[0];
    }

private:
    sqlite3* SalesHandle() { return TheStation().Databases().sales.Handle(); }

    // A window no step expects (a goods search after an empty Enter, say) fails
    // the test and is closed instead of hanging it.
    ModalScript strayWindows_;
};

// Where the window and the sales file stand just before the burst.
struct Before {
    Stored stored;
    std::string dump;
    data::TicketNumber number;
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
        data::FormatTicketNumber(before.number.prefix, before.number.counter + expected.number));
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

constexpr const char* kAtSettlement = "结算打印";
constexpr const char* kInstant = "即时打印";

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

INSTANTIATE_TEST_SUITE_P(Bursts, CashierFault, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pos
