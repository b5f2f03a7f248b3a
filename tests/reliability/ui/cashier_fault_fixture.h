// The cashier window meeting faults from outside, by keys: the fixture and the
// cases' shape shared by the printer-burst and the sales-file suites.
#pragma once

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
#include "ticket_core/ticket_number.h"
#include "platform/receipt_layout.h"
#include "support/harness_report.h"
#include "support/message_text.h"
#include "support/ui/modal_script.h"
#include "support/ui/station_window_fixture.h"
#include "support/vanishing_queue.h"
#include "support/write_refusal.h"

namespace pos::fault_test {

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

inline bool IsPrinterFault(Fault fault) {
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

inline std::ostream& operator<<(std::ostream& out, const Stored& s) {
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
inline void PrintTo(const BurstCase& c, std::ostream* out) {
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
                LoadNextTicketNumber(folder.Sales())->counter};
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

constexpr const char* kAtSettlement = "结算打印";
constexpr const char* kInstant = "即时打印";

}  // namespace pos::fault_test
