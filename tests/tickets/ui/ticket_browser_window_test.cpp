// The ticket browser window shown modally, driven with key presses: what the
// cashier sees in its controls, what reaches the printer and what stays stored.
#include "tickets/ui/ticket_browser_window.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "common/number_text.h"
#include "data/query.h"
#include "platform/ui/station_application.h"
#include "support/scripted_message_boxes.h"
#include "support/station_folder_fixture.h"
#include "support/ui/modal_script.h"

namespace pos {
namespace {

using test::ModalScript;

// Turns a decimal literal into Money by dereferencing what Money::Parse returns; every call here
// passes a plain amount such as "12.5" or "100".
Money M(const char* text) {
    return *Money::Parse(text);
}

// Each test gets its own station folder, scripted message boxes and a receipt printer built on the
// fixture's settings and folder. The window is made on demand by Open or Run and is destroyed in
// the destructor before the message boxes are unhooked.
class TicketBrowserWindowTest : public ::testing::Test {
protected:
    TicketBrowserWindowTest() {
        // These settings are the ones the printer member was constructed with, before this body
        // runs.
        settings.PrintMode = "结算打印";
        settings.PrinterWidth = "32";
        settings.CompanyName = "恒远超市";
        // Routes the application's message boxes to the scripted ones, so a test can read any
        // error it raised through boxes.Shown().
        App()->SetMessageBoxes(&boxes);
    }
    ~TicketBrowserWindowTest() override {
        // The window is destroyed while the scripted boxes are still installed; only after that is
        // the application's pointer cleared.
        window.reset();
        App()->SetMessageBoxes(nullptr);
    }
    // The test program's application object must be a StationApplication for this cast to hold.
    static StationApplication* App() { return static_cast<StationApplication*>(qApp); }

    // Adds one ticket with a maintick header and lineCount tick rows. Paid is always 100 and
    // change is 100 minus due, so a due of 62.50 gives change 37.50, as the grid shows later. Each
    // line is 2.5 units at 12.5, which is 31.25, with 序号 1, 2, … and codes G1, G2, ….
    void Store(const std::string& number, const char* due, int lineCount) {
        data::Query header(folder.Sales());
        // The query is opened only so that rows can be appended to the table.
        header.SetSql("select top 1 * from maintick");
        header.Open();
        header.Append();
        header.SetField("发票编号", number);
        header.SetField("应收", M(due));
        header.SetField("实收", M("100"));
        header.SetField("找零", M("100") - M(due));
        // Every ticket gets the same time, so the grid's order cannot come from this column.
        header.SetField("日期", DateTime::FromCivil(2026, 3, 31, 9, 30, 5));
        header.Post();
        data::Query lines(folder.Sales());
        lines.SetSql("select top 1 * from tick");
        lines.Open();
        for (int n = 1; n <= lineCount; ++n) {
            lines.Append();
            lines.SetField("发票编号", number);
            lines.SetField("序号", std::to_string(n));
            lines.SetField("商品编码", "G" + std::to_string(n));
            lines.SetField("品名", "可口可乐");
            lines.SetField("单位", "瓶");
            lines.SetField("单价", M("12.5"));
            lines.SetField("数量", 2.5);
            lines.SetField("金额", M("31.25"));
            lines.Post();
        }
    }
    // 10 (two lines, the newest), 07 and 03, one line each.
    void StoreThree() {
        // Stored in the order 03, 10, 07, while the grid shows 10, 07, 03, so the list's order is
        // not the insertion order.
        Store("A0000000000003", "3.00", 1);
        Store("A0000000000010", "62.50", 2);
        Store("A0000000000007", "7.00", 1);
    }
    // Counts the rows in table that carry the number; the tests use it to see whether a delete
    // reached the header, the lines, or neither.
    int Stored(const std::string& table, const std::string& number) {
        data::Query q(folder.Sales());
        q.SetSql("select * from " + table + " where 发票编号='" + number + "'");
        q.Open();
        return q.RecordCount();
    }

    TicketBrowserWindow& Open(QWidget* parent = nullptr) {
        // Replaces any earlier window. A given parent must stay alive until the window is reset,
        // as the corner test does.
        window = std::make_unique<TicketBrowserWindow>(folder.Sales(), printer, parent);
        return *window;
    }
    // Shows the window modally, runs the steps inside it, returns exec()'s result.
    int Run(const std::function<void()>& steps) {
        // Tests that need a parent call Open themselves first; the rest get a window without one
        // here.
        if (!window)
            Open();
        ModalScript script;
        // The steps run once the widget named TicketBrowserWindow is up inside exec(). They must
        // close it, with Esc or with a reprint, or exec() does not return. The reference to steps
        // stays valid because exec() finishes before Run does.
        script.Then("TicketBrowserWindow", [&](QWidget*) { steps(); });
        return window->exec();
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Every key goes to the number field, where the window handles it. keyClick sends a press
        // and then a release, and the tests below show that some actions happen on the press and
        // others on the release.
        QTest::keyClick(window->numberField, key, modifiers);
    }
    // The keypad minus differs from the main keyboard's minus only by KeypadModifier.
    void KeypadMinus() { Key(Qt::Key_Minus, Qt::KeypadModifier); }
    QString ListCell(int row, int column) const {
        // Cells are read as display text, so money compares with two decimals, e.g. "62.50".
        return window->ticketGrid->model()->index(row, column).data().toString();
    }
    int ListRows() const { return window->ticketGrid->model()->rowCount(); }
    int GridCurrentRow() const { return window->ticketGrid->currentIndex().row(); }
    QString LineCell(int row, int column) const {
        const QTableWidgetItem* item = window->linesGrid->item(row, column);
        return item != nullptr ? item->text() : QString("<none>");
    }
    std::string NumberText() const { return window->numberField->text().toStdString(); }

    test::StationFolder folder;
    test::ScriptedMessageBoxes boxes;
    StationSettings settings;
    ReceiptPrinter printer{settings, folder.Dir()};
    std::unique_ptr<TicketBrowserWindow> window;
};

TEST_F(TicketBrowserWindowTest, LooksAsDesigned) {
    TicketBrowserWindow& w = Open();
    EXPECT_EQ(w.objectName(), "TicketBrowserWindow");
    EXPECT_EQ(w.windowTitle(), "单据浏览");
    // Fixed size and a 16-pixel font with CJK fallbacks.
    EXPECT_EQ(w.size(), QSize(621, 428));
    EXPECT_EQ(w.font().pixelSize(), 16);
    EXPECT_EQ(w.font().families(),
              (QStringList{"宋体", "SimSun", "WenQuanYi Zen Hei", "Noto Sans CJK SC"}));
    // The title bar has a system menu but no minimize or maximize button.
    EXPECT_FALSE(w.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(w.windowFlags() & Qt::WindowSystemMenuHint);
    // test::Child looks a widget up by object name under the given parent, so each member must be
    // that exact widget and must sit in the named panel.
    ASSERT_EQ(test::Child<QFrame>(&w, "numberPanel"), w.numberPanel);
    ASSERT_EQ(test::Child<QLineEdit>(w.numberPanel, "numberField"), w.numberField);
    ASSERT_EQ(test::Child<QFrame>(&w, "ticketGridPanel"), w.ticketGridPanel);
    ASSERT_EQ(test::Child<QTableView>(w.ticketGridPanel, "ticketGrid"), w.ticketGrid);
    ASSERT_EQ(test::Child<QLabel>(&w, "linesCaption"), w.linesCaption);
    EXPECT_EQ(w.linesCaption->text(), "单据商品列表");
    ASSERT_EQ(test::Child<QFrame>(&w, "linesGridPanel"), w.linesGridPanel);
    ASSERT_EQ(test::Child<QTableWidget>(w.linesGridPanel, "linesGrid"), w.linesGrid);

    struct Column {
        const char* title;
        int width;
    };
    const Column list[] = {
        {"发票编号", 147}, {"应收", 99}, {"实收", 92}, {"找零", 93}, {"日期", 143}};
    ASSERT_EQ(w.ticketGrid->model()->columnCount(), 5);
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(w.ticketGrid->model()->headerData(c, Qt::Horizontal).toString(), list[c].title);
        EXPECT_EQ(w.ticketGrid->columnWidth(c), list[c].width);
    }
    // The -1 width for 序号 means that column's width is not checked.
    const Column lines[] = {{"序号", -1}, {"商品编码", 145}, {"品名", 191}, {"单位", 37},
                            {"单价", 52}, {"数量", 52},      {"金额", 93}};
    ASSERT_EQ(w.linesGrid->columnCount(), 7);
    for (int c = 0; c < 7; ++c) {
        EXPECT_EQ(w.linesGrid->horizontalHeaderItem(c)->text(), lines[c].title);
        if (lines[c].width > 0) {
            EXPECT_EQ(w.linesGrid->columnWidth(c), lines[c].width);
        }
    }
    for (QAbstractItemView* grid : {static_cast<QAbstractItemView*>(w.ticketGrid),
                                    static_cast<QAbstractItemView*>(w.linesGrid)}) {
        EXPECT_EQ(grid->selectionBehavior(), QAbstractItemView::SelectRows);
        EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    }
    // The ticket grid cannot be reached with Tab, which keeps keyboard input in the number field.
    EXPECT_FALSE(w.ticketGrid->focusPolicy() & Qt::TabFocus);
}

TEST_F(TicketBrowserWindowTest, SitsOnTheBottomLeftCornerOfTheCashierWindow) {
    QWidget cashier;
    cashier.setGeometry(120, 80, 1000, 700);
    cashier.show();
    Open(&cashier);
    Run([&] {
        // frameGeometry includes the title bar, so the outer frames must share their left and
        // bottom edges.
        EXPECT_EQ(window->frameGeometry().left(), cashier.frameGeometry().left());
        EXPECT_EQ(window->frameGeometry().bottom(), cashier.frameGeometry().bottom());
        Key(Qt::Key_Escape);
    });
    window.reset();  // before the cashier window, which would delete it too
}

TEST_F(TicketBrowserWindowTest, OpensOnTheNewestTicketWithItsStoredValues) {
    StoreThree();
    Run([&] {
        // Focus opens in the number field, and that field holds the first ticket in the list.
        EXPECT_EQ(QApplication::focusWidget(), window->numberField);
        EXPECT_EQ(NumberText(), "A0000000000010");
        ASSERT_EQ(ListRows(), 3);
        EXPECT_EQ(ListCell(0, 0), "A0000000000010");
        EXPECT_EQ(ListCell(0, 1), "62.50");
        EXPECT_EQ(ListCell(0, 2), "100.00");
        // 37.50 is 100 paid minus 62.50 due; the date column shows seconds.
        EXPECT_EQ(ListCell(0, 3), "37.50");
        EXPECT_EQ(ListCell(0, 4), "2026-03-31 09:30:05");
        EXPECT_EQ(ListCell(1, 0), "A0000000000007");
        EXPECT_EQ(ListCell(2, 0), "A0000000000003");
        EXPECT_EQ(GridCurrentRow(), 0);
        ASSERT_EQ(window->linesGrid->rowCount(), 2);
        // Quantity shows as "2.5", without padding, while the money columns keep two decimals.
        const QStringList line{"1", "G1", "可口可乐", "瓶", "12.50", "2.5", "31.25"};
        for (int c = 0; c < 7; ++c)
            EXPECT_EQ(LineCell(0, c), line[c]) << c;
        Key(Qt::Key_Escape);
    });
}

TEST_F(TicketBrowserWindowTest, EnterOnTheShownNumberReprintsAndCloses) {
    StoreThree();
    // The reprint that is expected is built separately from the same sales database and printer,
    // so the window must send exactly these bytes.
    const std::string expected = TicketBrowser(folder.Sales()).ReprintBytes(printer);
    int result = Run([&] { Key(Qt::Key_Return); });
    EXPECT_EQ(result, TicketBrowserWindow::kResultYes);
    // A successful reprint is what allows the window to close.
    EXPECT_TRUE(window->CloseAllowed());
    EXPECT_EQ(folder.PrinterBytes(), expected);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(TicketBrowserWindowTest, DownAndUpMoveOnKeyDownAndLeaveTheCaretAtTheEnd) {
    StoreThree();
    int result = Run([&] {
        // Moving happens on the press. The selection made before the release shows that the
        // release clears it and puts the caret after the last of the 14 characters.
        QTest::keyPress(window->numberField, Qt::Key_Down);
        EXPECT_EQ(NumberText(), "A0000000000007");  // moved before the key is let go
        window->numberField->setSelection(0, 4);
        QTest::keyRelease(window->numberField, Qt::Key_Down);
        EXPECT_FALSE(window->numberField->hasSelectedText());
        EXPECT_EQ(window->numberField->cursorPosition(), 14);
        EXPECT_EQ(GridCurrentRow(), 1);
        ASSERT_EQ(window->linesGrid->rowCount(), 1);
        Key(Qt::Key_Down);
        // Moves stop at the last row and at the first row, and do not wrap around.
        Key(Qt::Key_Down);  // the last stays
        EXPECT_EQ(NumberText(), "A0000000000003");
        EXPECT_EQ(GridCurrentRow(), 2);
        Key(Qt::Key_Up);
        Key(Qt::Key_Up);
        Key(Qt::Key_Up);  // the first stays
        EXPECT_EQ(NumberText(), "A0000000000010");
        // Back on ticket 10, the lines grid shows its two lines again.
        EXPECT_EQ(window->linesGrid->rowCount(), 2);
        Key(Qt::Key_Escape);
    });
    EXPECT_EQ(result, TicketBrowserWindow::kResultCancel);
    EXPECT_EQ(folder.PrinterBytes(), "");
}

TEST_F(TicketBrowserWindowTest, PartOfANumberAndEnterFillsInTheWholeNumberThenEnterReprints) {
    StoreThree();
    int result = Run([&] {
        // "0007" matches only A0000000000007. The first Enter narrows the list, fills in the whole
        // number and prints nothing.
        test::TypeAndEnter(window->numberField, "0007");
        EXPECT_EQ(NumberText(), "A0000000000007");
        ASSERT_EQ(ListRows(), 1);
        EXPECT_EQ(ListCell(0, 0), "A0000000000007");
        EXPECT_EQ(window->linesGrid->rowCount(), 1);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(folder.PrinterBytes(), "");
        // With the whole number in the field, Enter reprints and closes.
        Key(Qt::Key_Return);
    });
    EXPECT_EQ(result, TicketBrowserWindow::kResultYes);
    EXPECT_NE(folder.PrinterBytes().find("A0000000000007"), std::string::npos);
}

TEST_F(TicketBrowserWindowTest, ASearchThatFindsNothingEmptiesBothGridsAndKeepsTheText) {
    StoreThree();
    Run([&] {
        test::TypeAndEnter(window->numberField, "9999");
        // A search with no match keeps the typed text and leaves no current ticket.
        EXPECT_EQ(NumberText(), "9999");
        EXPECT_EQ(ListRows(), 0);
        EXPECT_EQ(window->linesGrid->rowCount(), 0);
        Key(Qt::Key_Return);  // searches again, reprints nothing
        KeypadMinus();        // nothing to delete
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(Stored("maintick", "A0000000000010"), 1);

        // An empty search brings back all three tickets.
        test::TypeAndEnter(window->numberField, "");  // every ticket again
        EXPECT_EQ(ListRows(), 3);
        Key(Qt::Key_Escape);
    });
    EXPECT_EQ(folder.PrinterBytes(), "");
}

TEST_F(TicketBrowserWindowTest, KeypadMinusDeletesAtOnceAndTheMainMinusDoesNot) {
    StoreThree();
    Run([&] {
        // The main keyboard's "-" is typed over the selected number; nothing is deleted.
        Key(Qt::Key_Minus);
        EXPECT_EQ(Stored("maintick", "A0000000000010"), 1);
        EXPECT_EQ(NumberText(), "-");
        EXPECT_EQ(ListRows(), 3);

        // The field now reads "-", yet ticket 10, still current in the grid, is the one deleted. A
        // delete therefore goes by the grid's current row, not by the text.
        KeypadMinus();
        EXPECT_TRUE(boxes.Shown().empty());  // no question asked
        EXPECT_EQ(Stored("maintick", "A0000000000010"), 0);
        // The lines of ticket 10 go along with its header; ticket 07's line stays.
        EXPECT_EQ(Stored("tick", "A0000000000010"), 0);
        EXPECT_EQ(Stored("tick", "A0000000000007"), 1);
        // The next ticket, 07, becomes current in the first row.
        EXPECT_EQ(NumberText(), "A0000000000007");
        ASSERT_EQ(ListRows(), 2);
        EXPECT_EQ(ListCell(0, 0), "A0000000000007");
        EXPECT_EQ(GridCurrentRow(), 0);
        EXPECT_EQ(window->linesGrid->rowCount(), 1);
        Key(Qt::Key_Escape);
    });
}

TEST_F(TicketBrowserWindowTest, DeletingTheLastTicketEmptiesTheBoxAndBothGrids) {
    Store("A0000000000003", "3.00", 1);
    Run([&] {
        KeypadMinus();
        // With no ticket left, the field is emptied.
        EXPECT_EQ(NumberText(), "");
        EXPECT_EQ(ListRows(), 0);
        EXPECT_EQ(window->linesGrid->rowCount(), 0);
        // With nothing left, delete, move and reprint do nothing and the window stays open.
        KeypadMinus();
        Key(Qt::Key_Down);
        Key(Qt::Key_Return);
        EXPECT_TRUE(window->isVisible());
        Key(Qt::Key_Escape);
    });
    EXPECT_EQ(Stored("maintick", "A0000000000003"), 0);
    EXPECT_EQ(folder.PrinterBytes(), "");
}

TEST_F(TicketBrowserWindowTest, WithNoTicketsTheWindowOpensEmptyAndKeysChangeNothing) {
    Run([&] {
        EXPECT_EQ(NumberText(), "");
        EXPECT_EQ(ListRows(), 0);
        EXPECT_EQ(window->linesGrid->rowCount(), 0);
        Key(Qt::Key_Down);
        Key(Qt::Key_Up);
        // On an empty database no key changes anything, and no error box is raised.
        KeypadMinus();
        Key(Qt::Key_Return);
        EXPECT_EQ(NumberText(), "");
        EXPECT_EQ(ListRows(), 0);
        EXPECT_TRUE(window->isVisible());
        Key(Qt::Key_Escape);
    });
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(folder.PrinterBytes(), "");
}

TEST_F(TicketBrowserWindowTest, TheCloseBoxIsRefusedAndEscCloses) {
    StoreThree();
    int result = Run([&] {
        // close(), the title bar's close box, is refused.
        EXPECT_FALSE(window->close());
        // reject() does not close the window either; the visibility check below covers it.
        window->reject();
        QTest::keyPress(window->numberField, Qt::Key_Escape);
        EXPECT_TRUE(window->isVisible());  // Esc acts when let go
        QTest::keyRelease(window->numberField, Qt::Key_Escape);
    });
    // Esc ends exec() with kResultCancel and prints nothing.
    EXPECT_EQ(result, TicketBrowserWindow::kResultCancel);
    EXPECT_EQ(folder.PrinterBytes(), "");
}

TEST_F(TicketBrowserWindowTest, AKeyLetGoWithoutItsPressInTheWindowDoesNothing) {
    StoreThree();
    int result = Run([&] {
        // As when the window was opened by a key still held down.
        QTest::keyRelease(window->numberField, Qt::Key_Return);
        QTest::keyRelease(window->numberField, Qt::Key_Minus, Qt::KeypadModifier);
        QTest::keyRelease(window->numberField, Qt::Key_Escape);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(Stored("maintick", "A0000000000010"), 1);
        EXPECT_EQ(folder.PrinterBytes(), "");
        Key(Qt::Key_Escape);
    });
    EXPECT_EQ(result, TicketBrowserWindow::kResultCancel);
}

TEST_F(TicketBrowserWindowTest, APrinterFailureKeepsTheWindowOpenAndTheNextEnterReprints) {
    StoreThree();
    // Here printer is the lpt1 path in the station folder, not the fixture's ReceiptPrinter.
    const std::filesystem::path printer = folder.File("lpt1");
    int result = Run([&] {
        // A directory in place of the printer: opening it for writing fails.
        std::filesystem::remove(printer);
        std::filesystem::create_directory(printer);
        Key(Qt::Key_Return);
        // The failed reprint raises one 错误 box, keeps the window open, refuses closing and leaves
        // the number in place for another try.
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].caption, "错误");
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(window->CloseAllowed());
        EXPECT_EQ(NumberText(), "A0000000000010");

        std::filesystem::remove(printer);
        // Once lpt1 is an empty file again, the next Enter reprints and closes.
        std::ofstream(printer).close();
        Key(Qt::Key_Return);
    });
    EXPECT_EQ(result, TicketBrowserWindow::kResultYes);
    EXPECT_NE(folder.PrinterBytes().find("A0000000000010"), std::string::npos);
}

TEST_F(TicketBrowserWindowTest, ADatabaseFailureWhileDeletingKeepsTheWindowOpenAndTheTicketWhole) {
    StoreThree();
    Run([&] {
        // The trigger makes every delete on maintick abort with an error.
        sqlite3_exec(folder.Sales().Handle(),
                     "create trigger refuse before delete on maintick "
                     "begin select raise(abort, 'refused'); end;",
                     nullptr, nullptr, nullptr);
        KeypadMinus();
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].caption, "错误");
        EXPECT_TRUE(window->isVisible());
        // The failed delete leaves the header and both tick lines, so no part of the ticket is
        // removed, and the window still shows it as before.
        EXPECT_EQ(Stored("maintick", "A0000000000010"), 1);
        EXPECT_EQ(Stored("tick", "A0000000000010"), 2);
        EXPECT_EQ(NumberText(), "A0000000000010");
        EXPECT_EQ(ListRows(), 3);
        EXPECT_EQ(window->linesGrid->rowCount(), 2);
        Key(Qt::Key_Escape);
    });
}

TEST_F(TicketBrowserWindowTest, AClickedTicketBecomesCurrentLikeAnArrowMove) {
    StoreThree();
    int result = Run([&] {
        QTableView* grid = window->ticketGrid;
        // Clicks the centre of the third row's first cell.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(2, 0)).center());
        EXPECT_EQ(NumberText(), "A0000000000003");
        EXPECT_EQ(GridCurrentRow(), 2);
        EXPECT_EQ(window->linesGrid->rowCount(), 1);
        // After the click, focus goes back to the number field, so the next keypad minus acts on
        // the clicked ticket.
        EXPECT_EQ(QApplication::focusWidget(), window->numberField);
        KeypadMinus();
        Key(Qt::Key_Escape);
    });
    EXPECT_EQ(result, TicketBrowserWindow::kResultCancel);
    // Only the clicked ticket, 03, was deleted.
    EXPECT_EQ(Stored("maintick", "A0000000000003"), 0);
    EXPECT_EQ(Stored("maintick", "A0000000000010"), 1);
}

TEST_F(TicketBrowserWindowTest, TheGridReadsFurtherTicketsOnlyAsItIsScrolledOrMovedThrough) {
    constexpr int kTickets = 400;
    sqlite3* db = folder.Sales().Handle();
    // 400 headers with no lines are inserted in one transaction, straight into the database.
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    for (int i = 1; i <= kTickets; ++i) {
        const std::string sql = "insert into maintick (发票编号,应收,实收,找零,日期) values ('A" +
                                FormatTicketCounter(i) + "',10000,10000,0,'2026-04-01 10:00:00')";
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    }
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);

    Run([&] {
        const int first = ListRows();
        // At first the grid reads fewer rows than exist.
        EXPECT_LT(first, kTickets);
        // Down through the rows read so far and beyond: the grid follows.
        for (int i = 0; i < first + 3; ++i)
            Key(Qt::Key_Down);
        EXPECT_EQ(GridCurrentRow(), first + 3);
        // Moving down past the rows read so far makes the grid read more, and the number field
        // follows the current row.
        EXPECT_GT(ListRows(), first + 3);
        EXPECT_EQ(ListCell(first + 3, 0).toStdString(), NumberText());

        // Each scroll to the bottom may read one more batch; up to 50 rounds, with events
        // processed, until all 400 are read.
        for (int i = 0; i < 50 && ListRows() < kTickets; ++i) {
            window->ticketGrid->scrollToBottom();
            QApplication::processEvents();
        }
        EXPECT_EQ(ListRows(), kTickets);
        // The last row is the lowest number, 1, as the list goes from the highest number down.
        EXPECT_EQ(ListCell(kTickets - 1, 0), "A0000000000001");
        EXPECT_EQ(GridCurrentRow(), first + 3);  // scrolling does not move the current ticket
        Key(Qt::Key_Escape);
    });
}

}  // namespace
}  // namespace pos
