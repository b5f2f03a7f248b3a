// The held-ticket window shown modally over a sale desk, driven with key
// presses; the desk is what the cashier window draws.
#include "tickets/ui/held_tickets_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "platform/customer_display.h"
#include "platform/receipt_layout.h"
#include "platform/ui/station_application.h"
#include "sale/sale_desk.h"
#include "support/scripted_message_boxes.h"
#include "support/station_folder_fixture.h"
#include "support/ui/modal_script.h"

namespace pos {
namespace {

using test::ModalScript;

// The number the desk shows for a fresh ticket. The window is given this number, and Esc returns
// the screen to it.
const std::string kNewNumber = "A0000000000012";

// Dereferences the parse result unchecked, so it is used only with valid money literals.
Money M(const char* text) {
    return *Money::Parse(text);
}

// What the cashier window showed at one redraw.
struct Drawn {
    std::string ticketNumber;
    std::string total;
    // Goods ids of the desk's lines, in line order.
    std::vector<std::string> goods;
    // Defaulted equality lets EXPECT_EQ compare whole snapshots and vectors of them.
    bool operator==(const Drawn&) const = default;
};

// Lets gtest failure messages print a snapshot, for example "A0000000000007 ￥7.00 [P7 ]".
std::ostream& operator<<(std::ostream& out, const Drawn& d) {
    out << d.ticketNumber << " " << d.total << " [";
    for (const auto& g : d.goods)
        out << g << " ";
    return out << "]";
}

class HeldTicketsWindowTest : public ::testing::Test {
protected:
    // Settlement print mode by default, so a recall prints nothing unless a test switches the
    // mode. Message boxes go to the scripted boxes so that tests can read what was shown.
    HeldTicketsWindowTest() {
        settings.PrintMode = "结算打印";
        settings.PrinterWidth = "32";
        desk.Screen().ticketNumber = kNewNumber;
        App()->SetMessageBoxes(&boxes);
    }
    // The window is destroyed first, while the scripted boxes are still registered with the
    // application.
    ~HeldTicketsWindowTest() override {
        window.reset();
        App()->SetMessageBoxes(nullptr);
    }
    // Casts qApp without a check; these tests require the running application to be a
    // StationApplication.
    static StationApplication* App() { return static_cast<StationApplication*>(qApp); }

    // Three held tickets: 10 (two lines, the newest), 07 and 03.
    void HoldThree() {
        CurrentTicket ten;
        // 12.50 × 1.5 = 18.75, with a profit of 3.75 for the line.
        ten.Add({"", "G1", "可口可乐", "瓶", "￥12.50", "1.5", "18.75"}, "3.75");
        ten.Add({"", "P099", "口香糖", "盒", "￥0.99", "2", "1.98"}, "0.98");
        // Stored in the order 03, 10, 07, all with the same heldAt. The window lists them 10, 07,
        // 03, so that order comes neither from insertion nor from time.
        HoldOneLine("A0000000000003", "P3", "3.00");
        // ￥20.73 is 18.75 + 1.98, the sum of ticket 10's two line amounts.
        StoreHeldTicket(folder.Sales(), ten, "A0000000000010", "￥20.73", {"A", 10}, heldAt);
        HoldOneLine("A0000000000007", "P7", "7.00");
    }
    void HoldOneLine(const std::string& number, const char* goodsId, const char* amount) {
        CurrentTicket t;
        t.Add({"", goodsId, "纸巾", "包", std::string("￥") + amount, "1", amount}, "0.5");
        StoreHeldTicket(folder.Sales(), t, number, std::string("￥") + amount, {"A", 11}, heldAt);
    }

    // Every redraw callback appends a snapshot of the desk to drawn. The tests show that
    // constructing the window already previews the first row.
    HeldTicketsWindow& Open() {
        window =
            std::make_unique<HeldTicketsWindow>(folder.Sales(), desk, settings, printer, kNewNumber,
                                                [this] { drawn.push_back(Now()); });
        return *window;
    }
    // Shows the window modally, runs the steps inside it, returns exec()'s result.
    int Run(const std::function<void()>& steps) {
        if (!window)
            Open();
        ModalScript script;
        script.Then("HeldTicketsWindow", [&](QWidget*) { steps(); });
        return window->exec();
    }
    // keyClick sends both the press and the release to the number field, which is where arrow keys
    // take effect.
    void Key(Qt::Key key) { QTest::keyClick(window->numberField, key); }
    Drawn Now() const {
        Drawn d{desk.Screen().ticketNumber, desk.Screen().totalDisplay, {}};
        for (const auto& line : desk.Ticket().Lines())
            d.goods.push_back(line.goodsId);
        return d;
    }
    QString Cell(int row, int column) const {
        const QTableWidgetItem* item = window->ticketGrid->item(row, column);
        return item != nullptr ? item->text() : QString("<none>");
    }
    // The ticket itself, apart from the lines shown: nothing a preview may touch.
    void ExpectTicketNotRecalled() const {
        EXPECT_TRUE(desk.Ticket().TicketTotal.IsZero());
        EXPECT_TRUE(desk.Ticket().LineProfits().empty());
        EXPECT_FALSE(desk.Ticket().RecalledFromHold);
    }

    test::StationFolder folder;
    test::ScriptedMessageBoxes boxes;
    StationSettings settings;
    CustomerDisplay display;
    ReceiptPrinter printer{settings, folder.Dir()};
    SaleDesk desk{folder.Goods(), settings, printer, display};
    DateTime heldAt = DateTime::FromCivil(2026, 3, 31, 9, 30, 0);
    std::vector<Drawn> drawn;
    std::unique_ptr<HeldTicketsWindow> window;
};

// Expected snapshots while a held ticket is previewed: its number, total and lines are drawn on
// the desk, yet ExpectTicketNotRecalled still holds.
const Drawn kPreviewOf10{"A0000000000010", "￥20.73", {"G1", "P099"}};
const Drawn kPreviewOf07{"A0000000000007", "￥7.00", {"P7"}};
const Drawn kPreviewOf03{"A0000000000003", "￥3.00", {"P3"}};
const Drawn kNewTicket{kNewNumber, "￥0.00", {}};

// Checks the geometry, the font and the object names, and that each public member pointer is the
// child found under that name.
TEST_F(HeldTicketsWindowTest, LooksAsDesigned) {
    HeldTicketsWindow& w = Open();
    EXPECT_EQ(w.objectName(), "HeldTicketsWindow");
    EXPECT_EQ(w.windowTitle(), "挂单列表");
    EXPECT_EQ(w.size(), QSize(389, 238));
    EXPECT_EQ(w.font().pixelSize(), 16);
    EXPECT_EQ(w.font().families().value(0), "宋体");
    ASSERT_EQ(test::Child<QFrame>(&w, "numberPanel"), w.numberPanel);
    ASSERT_EQ(test::Child<QLineEdit>(w.numberPanel, "numberField"), w.numberField);
    ASSERT_EQ(test::Child<QTableWidget>(&w, "ticketGrid"), w.ticketGrid);

    QTableWidget* grid = w.ticketGrid;
    const QStringList titles{"发票编号", "合计", "日期"};
    const int widths[] = {140, 72, 132};
    ASSERT_EQ(grid->columnCount(), 3);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(grid->horizontalHeaderItem(c)->text(), titles[c]);
        EXPECT_EQ(grid->columnWidth(c), widths[c]);
    }
    EXPECT_EQ(grid->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    // With no focus, the grid never takes keyboard input; the keys stay in numberField, whose
    // handler moves the rows.
    EXPECT_EQ(grid->focusPolicy(), Qt::NoFocus);
}

// With nothing held, neither Return nor Down redraws the cashier window or changes the desk while
// the window is open.
TEST_F(HeldTicketsWindowTest, WithNothingHeldTheListIsEmptyAndTheCashierWindowUntouched) {
    int result = Run([&] {
        EXPECT_EQ(window->ticketGrid->rowCount(), 0);
        EXPECT_TRUE(window->numberField->text().isEmpty());
        Key(Qt::Key_Return);
        Key(Qt::Key_Down);
        EXPECT_EQ(window->ticketGrid->rowCount(), 0);
        EXPECT_TRUE(drawn.empty());
        EXPECT_EQ(Now(), kNewTicket);
        Key(Qt::Key_Escape);
    });
    EXPECT_EQ(result, HeldTicketsWindow::kResultCancel);
    EXPECT_EQ(Now(), kNewTicket);
    ExpectTicketNotRecalled();
}

// The preview happens in the constructor, before exec(): drawn already has one entry. Once shown,
// the field holds the full newest number, all selected, so typing replaces it.
TEST_F(HeldTicketsWindowTest, TheNewestIsListedFirstAndPreviewedAtOnce) {
    HoldThree();
    Open();
    EXPECT_EQ(drawn, std::vector<Drawn>{kPreviewOf10});
    ASSERT_EQ(window->ticketGrid->rowCount(), 3);
    EXPECT_EQ(Cell(0, 0), "A0000000000010");
    EXPECT_EQ(Cell(0, 1), "￥20.73");
    EXPECT_EQ(Cell(0, 2), "2026-03-31 09:30:00");
    EXPECT_EQ(Cell(1, 0), "A0000000000007");
    EXPECT_EQ(Cell(2, 0), "A0000000000003");
    EXPECT_EQ(window->ticketGrid->currentRow(), 0);
    // The preview copies the stored line texts as they are ("￥12.50", "1.5", "18.75"), while the
    // ticket total and line profits stay empty.
    const TicketLine& first = desk.Ticket().Lines().at(0);
    EXPECT_EQ(first.unitPrice, "￥12.50");
    EXPECT_EQ(first.quantity, "1.5");
    EXPECT_EQ(first.amount, "18.75");
    EXPECT_EQ(desk.Ticket().LineCount(), 2);
    ExpectTicketNotRecalled();

    Run([&] {
        EXPECT_EQ(QApplication::focusWidget(), window->numberField);
        EXPECT_EQ(window->numberField->text(), "A0000000000010");
        EXPECT_EQ(window->numberField->selectedText(), "A0000000000010");
        Key(Qt::Key_Escape);
    });
}

TEST_F(HeldTicketsWindowTest, DownAndUpPreviewTheNextTicketAndStopAtTheEnds) {
    HoldThree();
    int result = Run([&] {
        Key(Qt::Key_Down);
        EXPECT_EQ(Now(), kPreviewOf07);
        EXPECT_EQ(window->numberField->text(), "A0000000000007");
        EXPECT_FALSE(window->numberField->hasSelectedText());
        // The cursor is at the end of the 14-character number and nothing is selected, unlike the
        // first row's selected text.
        EXPECT_EQ(window->numberField->cursorPosition(), 14);
        EXPECT_EQ(window->ticketGrid->currentRow(), 1);
        Key(Qt::Key_Down);
        // Down on the last row draws nothing new, which is why drawn shows the 03 preview only
        // once.
        Key(Qt::Key_Down);  // the last row stays
        EXPECT_EQ(Now(), kPreviewOf03);
        Key(Qt::Key_Up);
        EXPECT_EQ(Now(), kPreviewOf07);
        EXPECT_EQ(window->ticketGrid->currentRow(), 1);
        Key(Qt::Key_Escape);
    });
    EXPECT_EQ(result, HeldTicketsWindow::kResultCancel);
    EXPECT_EQ(drawn, (std::vector<Drawn>{kPreviewOf10, kPreviewOf07, kPreviewOf03, kPreviewOf07,
                                         kNewTicket}));
    ExpectTicketNotRecalled();
}

TEST_F(HeldTicketsWindowTest, AnArrowLetGoWithoutItsPressHereMovesNothing) {
    // The press went to the window below, or to a message box that has closed:
    // only the release reaches the number field.
    HoldThree();
    int result = Run([&] {
        // Releases alone leave the row and the preview on ticket 10 and add no snapshot.
        QTest::keyRelease(window->numberField, Qt::Key_Down);
        QTest::keyRelease(window->numberField, Qt::Key_Up);
        EXPECT_EQ(Now(), kPreviewOf10);
        EXPECT_EQ(window->ticketGrid->currentRow(), 0);
        Key(Qt::Key_Down);  // a whole key still moves, once
        // The release after a full click does not move a second time: the row stays at 1.
        QTest::keyRelease(window->numberField, Qt::Key_Down);
        EXPECT_EQ(window->ticketGrid->currentRow(), 1);
        Key(Qt::Key_Escape);
    });
    EXPECT_EQ(result, HeldTicketsWindow::kResultCancel);
    EXPECT_EQ(drawn, (std::vector<Drawn>{kPreviewOf10, kPreviewOf07, kNewTicket}));
}

// A typed fragment plus Return filters the rows and previews the first match but keeps the typed
// text. Return recalls only when the field holds a whole number that is listed.
TEST_F(HeldTicketsWindowTest, PartOfANumberFiltersAndOnlyTheWholeNumberRecalls) {
    HoldThree();
    int result = Run([&] {
        test::TypeText(window->numberField, "0007");
        Key(Qt::Key_Return);
        ASSERT_EQ(window->ticketGrid->rowCount(), 1);
        EXPECT_EQ(Cell(0, 0), "A0000000000007");
        EXPECT_EQ(Now(), kPreviewOf07);
        EXPECT_EQ(window->numberField->text(), "0007");
        Key(Qt::Key_Return);  // still only part of the number
        EXPECT_TRUE(window->isVisible());
        ExpectTicketNotRecalled();

        // No row matches, so the grid empties but the desk keeps showing ticket 07.
        test::TypeAndEnter(window->numberField, "9999");  // nothing: the preview stays
        EXPECT_EQ(window->ticketGrid->rowCount(), 0);
        EXPECT_EQ(Now(), kPreviewOf07);

        // The list is filtered back to 07 before the full number is written into the field, and
        // Return then recalls it.
        test::TypeAndEnter(window->numberField, "0007");
        window->numberField->setText("A0000000000007");
        Key(Qt::Key_Return);
    });
    EXPECT_EQ(result, HeldTicketsWindow::kResultYes);
    EXPECT_EQ(Now(), kPreviewOf07);
    EXPECT_TRUE(desk.Ticket().RecalledFromHold);
    // The recall fills TicketTotal from the held total, which the preview had left at zero.
    EXPECT_EQ(desk.Ticket().TicketTotal, M("7.00"));
}

TEST_F(HeldTicketsWindowTest, AClickedRowIsPreviewedLikeAnArrowMove) {
    HoldThree();
    Run([&] {
        QTableWidget* grid = window->ticketGrid;
        // Clicks the centre of row 2's first cell, the 03 ticket.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualItemRect(grid->item(2, 0)).center());
        EXPECT_EQ(Now(), kPreviewOf03);
        EXPECT_EQ(window->numberField->text(), "A0000000000003");
        Key(Qt::Key_Return);
    });
    EXPECT_EQ(desk.Ticket().TicketTotal, M("3.00"));
}

// name becomes the test-name suffix, mode is the print-mode text, and printsLines says whether a
// recall sends item lines to paper.
struct RecallCase {
    const char* name;
    const char* mode;
    bool printsLines;
};

class RecallInEachMode : public HeldTicketsWindowTest,
                         public ::testing::WithParamInterface<RecallCase> {};

// Return on the prefilled newest number recalls ticket 10: its lines, profits 3.75 and 0.98 in
// order, and the total of 20.73. Only instant mode prints the lines.
TEST_P(RecallInEachMode, EnterOnTheWholeNumberMakesTheHeldTicketCurrent) {
    settings.PrintMode = GetParam().mode;
    HoldThree();
    int result = Run([&] { Key(Qt::Key_Return); });

    EXPECT_EQ(result, HeldTicketsWindow::kResultYes);
    EXPECT_TRUE(window->CloseAllowed());
    const CurrentTicket& t = desk.Ticket();
    EXPECT_EQ(Now(), kPreviewOf10);
    EXPECT_EQ(drawn.back(), kPreviewOf10);
    EXPECT_EQ(t.LineCount(), 2);
    EXPECT_EQ(t.Lines()[1].unitPrice, "￥0.99");
    EXPECT_EQ(t.LineProfits(), (std::vector<std::string>{"3.75", "0.98"}));
    EXPECT_EQ(t.TicketTotal, M("20.73"));
    EXPECT_TRUE(t.RecalledFromHold);
    // Width "32" matches the fixture's PrinterWidth; prices are passed without the ￥ sign, and the
    // lines follow ticket order.
    const std::string lines = PrintItemLine("可口可乐", "12.50", "1.5", "18.75", "32") +
                              PrintItemLine("口香糖", "0.99", "2", "1.98", "32");
    EXPECT_EQ(folder.PrinterBytes(), GetParam().printsLines ? lines : "");
}

INSTANTIATE_TEST_SUITE_P(Modes, RecallInEachMode,
                         ::testing::Values(RecallCase{"Instant", "即时打印", true},
                                           RecallCase{"AtSettlement", "结算打印", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// While the printer path is a directory, Return in instant mode shows one error box and keeps the
// window open with nothing recalled. Once a regular file is back, Return recalls.
TEST_F(HeldTicketsWindowTest, APrinterFailureLeavesTheWindowOpenAndNothingRecalled) {
    settings.PrintMode = "即时打印";
    HoldThree();
    const std::filesystem::path printer = folder.File("lpt1");
    int result = Run([&] {
        // A directory in place of the printer: opening it for writing fails.
        std::filesystem::remove(printer);
        std::filesystem::create_directory(printer);
        Key(Qt::Key_Return);
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].caption, "错误");
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(window->CloseAllowed());
        ExpectTicketNotRecalled();

        std::filesystem::remove(printer);
        // An empty regular file again, so the second Return can print.
        std::ofstream(printer).close();
        Key(Qt::Key_Return);
    });
    EXPECT_EQ(result, HeldTicketsWindow::kResultYes);
    EXPECT_TRUE(desk.Ticket().RecalledFromHold);
    EXPECT_EQ(desk.Ticket().LineProfits().size(), 2u);
}

// Esc after previewing 07 redraws the desk as the fresh ticket: kNewNumber, ￥0.00 and no lines.
TEST_F(HeldTicketsWindowTest, EscResetsTheCashierWindowToTheNewTicket) {
    HoldThree();
    int result = Run([&] {
        Key(Qt::Key_Down);
        Key(Qt::Key_Escape);
    });
    EXPECT_EQ(result, HeldTicketsWindow::kResultCancel);
    EXPECT_EQ(Now(), kNewTicket);
    EXPECT_EQ(drawn.back(), kNewTicket);
    EXPECT_EQ(desk.Ticket().LineCount(), 0);
    ExpectTicketNotRecalled();
}

// Both close() and reject() leave the window visible. Only Esc ends exec() here, with
// kResultCancel.
TEST_F(HeldTicketsWindowTest, TheCloseBoxIsRefused) {
    HoldThree();
    int result = Run([&] {
        // The false return means the close was refused.
        EXPECT_FALSE(window->close());
        window->reject();
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(Now(), kPreviewOf10);
        Key(Qt::Key_Escape);
    });
    EXPECT_EQ(result, HeldTicketsWindow::kResultCancel);
}

}  // namespace
}  // namespace pos
