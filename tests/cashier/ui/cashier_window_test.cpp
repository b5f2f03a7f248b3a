// The cashier window driven as a cashier drives it: keys, the menu, dialogs.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QTest>
#include <QTreeWidget>

#include "platform/receipt_layout.h"
#include "cashier/ui/cashier_window.h"
#include "sale/ui/goods_query_window.h"
#include "support/ui/modal_script.h"
#include "support/ui/station_window_fixture.h"

namespace pos {
namespace {

using test::ModalScript;
using test::TypeAndEnter;
using test::TypeText;

// Runs on a demo station. Each test logs a cashier in with settle-at-end printing and shows the
// cashier window, and code points at its code field.
class CashierWindowTest : public test::StationWindowTest {
protected:
    CashierWindowTest() : StationWindowTest(/*demo=*/true) {}
    void SetUp() override {
        // 结算打印 is the mode in which lines are printed at settlement rather than as they are
        // scanned.
        SetSetting("PrinterSetup", "printstyle", "结算打印");
        // An ASSERT in SetUp stops the test when the login fails, before anything uses Form().
        ASSERT_TRUE(CashierLogsIn());
        Form().show();
        code = Form().codeField;
    }
    // Types the text into the code field and presses Enter, the way a barcode scanner delivers a
    // code.
    void Scan(const QString& text) { TypeAndEnter(code, text); }
    // Returns the seven column texts of line i, or an empty list when there is no such line, so a
    // comparison fails instead of dereferencing null.
    QStringList Row(int i) {
        QStringList texts;
        QTreeWidgetItem* item = Form().lineList->topLevelItem(i);
        if (item == nullptr)
            return texts;
        for (int c = 0; c < 7; ++c)
            texts << item->text(c);
        return texts;
    }
    int Rows() { return Form().lineList->topLevelItemCount(); }
    // Answers the input window that the key opens by typing the text and Enter.
    void Answer(const char* dialog, const QString& typed, std::function<void()> open) {
        ModalScript script;
        script.Then(dialog, [typed](QWidget* w) {
            TypeAndEnter(test::Child<QLineEdit>(w, "valueField"), typed);
        });
        open();
    }

    // Set in SetUp; it stays null until then.
    QLineEdit* code = nullptr;
};

TEST_F(CashierWindowTest, TheWindowHasItsColumnsPanelsAndHelp) {
    CashierWindow& f = Form();
    QStringList titles;
    QList<int> widths;
    for (int c = 0; c < f.lineList->columnCount(); ++c) {
        titles << f.lineList->headerItem()->text(c);
        widths << f.lineList->columnWidth(c);
    }
    EXPECT_EQ(titles,
              (QStringList{"序号", "商品编码", "品名规格", "单位", "单价", "数量", "金额"}));
    // Widths in pixels, in the same order as the seven titles above.
    EXPECT_EQ(widths, (QList<int>{30, 110, 180, 40, 95, 60, 100}));
    EXPECT_EQ(f.totalDisplay->text(), "￥0.00");
    EXPECT_EQ(f.pendingQuantityField->text(), "1");
    EXPECT_EQ(f.discountDisplay->text(), "100");
    EXPECT_EQ(f.shopTitle->text(), "恒远超市POS收款系统");
    EXPECT_EQ(f.keyHelpPanel->text(),
              "\"888\" 开钱箱      \"ESC\"     清空内容     \"-\"删条目       \"+\"收银   "
              "\"TAB\"光标回到编码输入框");
    EXPECT_FALSE(f.goodsNameDisplay->isVisible());
}

// A bare 3 sets the quantity for the next scan instead of being looked up as a code: 3 × 3.75 =
// 11.25, and 2.50 + 11.25 = 13.75. The pending quantity then returns to 1.
TEST_F(CashierWindowTest, ScanningAddsLinesAndTheTotal) {
    Scan("6901234000016");  // 可口可乐 小装 by its barcode, 2.50
    Scan("3");
    Scan("100002");  // 可口可乐 中装 by its key, 3.75
    ASSERT_EQ(Rows(), 2);
    // The barcode resolves to goods key 100001, which is the code the line shows.
    EXPECT_EQ(Row(0), (QStringList{"1", "100001", "可口可乐 小装", "瓶", "￥2.50", "1", "2.50"}));
    EXPECT_EQ(Row(1), (QStringList{"2", "100002", "可口可乐 中装", "瓶", "￥3.75", "3", "11.25"}));
    EXPECT_EQ(Form().totalDisplay->text(), "￥13.75");
    EXPECT_EQ(code->text(), "");
    EXPECT_EQ(Form().pendingQuantityField->text(), "1");
}

// After an unknown code the total display is cleared and the code stays selected, so the next
// typed code replaces it rather than being appended; that scan adds a second 2.50 line, for a
// total of 5.00.
TEST_F(CashierWindowTest, AnUnknownCodeIsSelectedAndTheNextScanReplacesIt) {
    Scan("100001");
    Scan("nosuch");
    EXPECT_EQ(Form().totalDisplay->text(), "");
    EXPECT_EQ(code->selectedText(), "nosuch");
    TypeAndEnter(code, "100001");
    EXPECT_EQ(Rows(), 2);
    EXPECT_EQ(Form().totalDisplay->text(), "￥5.00");
}

// F2 sets the quantity, F5 the discount percent and F9 the price for the next scan: 2.50 at 80 is
// 2.00, and 2.00 × 2.5 = 5.00.
TEST_F(CashierWindowTest, FunctionKeysSetQuantityDiscountAndPrice) {
    Answer("LineInputDialog", "2.5", [&] { QTest::keyClick(code, Qt::Key_F2); });
    EXPECT_EQ(Form().pendingQuantityField->text(), "2.5");
    Answer("LineInputDialog", "80", [&] { QTest::keyClick(code, Qt::Key_F5); });
    EXPECT_EQ(Form().discountDisplay->text(), "80");
    Scan("100001");
    EXPECT_EQ(Row(0), (QStringList{"1", "100001", "可口可乐 小装", "瓶", "￥2.00", "2.5", "5.00"}));
    Answer("LineInputDialog", "8.8", [&] { QTest::keyClick(code, Qt::Key_F9); });
    EXPECT_EQ(Form().pendingPriceDisplay->text(), "￥8.80");
    Scan("100001");
    // The set price takes the place of the goods' own 2.50 as the next line's unit price.
    EXPECT_EQ(Row(1)[4], "￥8.80");
}

// Numbers the station cannot hold get the dialog's default, like any text
// that is no number, and never an error box.
TEST_F(CashierWindowTest, NumbersTooLargeForTheStationTakeTheDialogsDefault) {
    // Each case pairs a key with the text typed into the window it opens; every text is either an
    // exponent or has too many digits for the station to hold.
    struct Case {
        Qt::Key key;
        const char* typed;
    } cases[] = {{Qt::Key_F2, "1e17"},
                 {Qt::Key_F2, "12345678901234567"},
                 {Qt::Key_F5, "12345678901234567"},
                 {Qt::Key_F9, "1e17"},
                 {Qt::Key_F9, "999999999999999"}};
    for (const Case& c : cases) {
        // Names the typed text in any failure, since every case runs inside one test.
        SCOPED_TRACE(c.typed);
        Answer("LineInputDialog", c.typed, [&] { QTest::keyClick(code, c.key); });
    }
    EXPECT_EQ(Form().pendingQuantityField->text(), "1");
    EXPECT_EQ(Form().discountDisplay->text(), "100");
    Scan("100001");
    EXPECT_EQ(Row(0), (QStringList{"1", "100001", "可口可乐 小装", "瓶", "￥2.50", "1", "2.50"}));
    // gtest evaluates the streamed message only when the check fails, that is only when a box
    // exists, so front() is never called on an empty list.
    EXPECT_TRUE(boxes.Shown().empty()) << BoxTexts().front();
}

// close() must leave the window open, and Esc after typing 7 must leave the quantity at 1.
TEST_F(CashierWindowTest, TheInputWindowRefusesTheCloseButtonAndEscChangesNothing) {
    ModalScript script;
    script.Then("LineInputDialog", [](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "输入数量");
        EXPECT_EQ(test::Child<QLabel>(w, "questionLabel")->text(), "数量:");
        EXPECT_EQ(test::Child<QLineEdit>(w, "valueField")->toolTip(), "按ENTER输入");
        w->close();
        EXPECT_TRUE(w->isVisible());
        QTest::keyClick(test::Child<QLineEdit>(w, "valueField"), '7');
        QTest::keyClick(test::Child<QLineEdit>(w, "valueField"), Qt::Key_Escape);
    });
    QTest::keyClick(code, Qt::Key_F2);
    EXPECT_EQ(Form().pendingQuantityField->text(), "1");
}

// A point typed into an empty code field opens the command menu; key 1 in that menu chooses 数量,
// which is answered with 4.
TEST_F(CashierWindowTest, TheMenuOpensOnAPointInAnEmptyCodeField) {
    ModalScript script;
    script.Then("commandMenu", [](QWidget* menu) { QTest::keyClick(menu, '1'); })
        .Then("LineInputDialog", [](QWidget* w) {
            EXPECT_EQ(w->windowTitle(), "输入数量");
            TypeAndEnter(test::Child<QLineEdit>(w, "valueField"), "4");
        });
    QTest::keyClick(code, '.');
    EXPECT_EQ(Form().pendingQuantityField->text(), "4");
    EXPECT_EQ(code->text(), "");  // the point does not stay behind
    // With text in the field the point is a decimal point.
    TypeText(code, "1.5");
    EXPECT_EQ(code->text(), "1.5");
}

// Separators are recorded as -, so their positions are checked along with the item order.
TEST_F(CashierWindowTest, TheMenuHasEveryItemInOrder) {
    QStringList captions;
    for (QAction* a : Form().commandMenu->actions())
        captions << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(captions, (QStringList{"&0.退出程序", "-", "&1.数量", "&2.折扣", "&3.会员",
                                     "&4.销售人员", "&5.单价", "&6.系统锁定", "&7.挂单",
                                     "&8.读挂单", "&9.显示已有的单据", "&.退出"}));
    ModalScript script;
    // Choosing 会员 with its key opens no scripted window, adds no line and leaves the code field
    // empty.
    script.Then("commandMenu", [](QWidget* menu) { QTest::keyClick(menu, '3'); });
    QTest::keyClick(code, '.');
    EXPECT_EQ(code->text(), "");
    EXPECT_EQ(Rows(), 0);
}

TEST_F(CashierWindowTest, KeypadMinusDeletesTheSelectedLine) {
    for (const char* c : {"100001", "100002", "100003", "100004"})
        Scan(c);
    QTest::keyClick(code, Qt::Key_Down);  // the list takes the focus, line 1 selected
    QTest::keyClick(Form().lineList, Qt::Key_Down);
    ModalScript script;
    script.Then("DeleteLineDialog", [](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "输入删除序号");
        auto* edit = test::Child<QLineEdit>(w, "lineNumberField");
        EXPECT_EQ(edit->text(), "2");
        QTest::keyClick(edit, Qt::Key_Enter);
    });
    // The keypad minus asks for a deletion, and Enter in that window accepts the offered 2.
    QTest::keyClick(Form().lineList, Qt::Key_Minus, Qt::KeypadModifier);
    ASSERT_EQ(Rows(), 3);
    EXPECT_EQ(Row(1)[0], "2");
    EXPECT_EQ(Row(1)[1], "100003");
    EXPECT_EQ(code->text(), "");
}

// Without the keypad modifier, - and + are typed into the field as ordinary characters.
TEST_F(CashierWindowTest, TheMainKeyboardsPlusAndMinusAreCharacters) {
    TypeText(code, "-+");
    EXPECT_EQ(code->text(), "-+");
}

// Each Esc raises the clear question. The first answer, No, keeps the line and the second, Yes,
// clears the ticket. Answers are queued before the key is pressed because the box is modal.
TEST_F(CashierWindowTest, EscAsksAndYesClearsTheTicket) {
    Scan("100001");
    boxes.QueueAnswer(BoxAnswer::No);
    QTest::keyClick(code, Qt::Key_Escape);
    EXPECT_EQ(Rows(), 1);
    boxes.QueueAnswer(BoxAnswer::Yes);
    QTest::keyClick(code, Qt::Key_Escape);
    EXPECT_EQ(Rows(), 0);
    EXPECT_EQ(Form().totalDisplay->text(), "￥0.00");
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[1].caption, "清空");
    EXPECT_EQ(boxes.Shown()[1].text, "是否清空?");
}

// An empty list does not take the focus, so the focus stays in the code field.
TEST_F(CashierWindowTest, DownWithAnEmptyListKeepsTheCodeField) {
    QTest::keyClick(code, Qt::Key_Down);
    EXPECT_EQ(Form().focusWidget(), code);
}

// 0 followed by Enter asks whether to leave the program; No keeps the window, the line, and an
// empty code field.
TEST_F(CashierWindowTest, ZeroAsksToLeaveAndNoKeepsEverything) {
    Scan("100001");
    boxes.QueueAnswer(BoxAnswer::No);
    Scan("0");
    EXPECT_EQ(BoxTexts().back(), "是否退出此程序?");
    // A second Enter (a scanner reading twice) must not end the sale.
    EXPECT_EQ(boxes.Shown().back().defaultAnswer, BoxAnswer::No);
    EXPECT_TRUE(Form().isVisible());
    EXPECT_EQ(Rows(), 1);
    EXPECT_EQ(code->text(), "");
}

// Enter on an empty code field opens the goods query window; the script's two Enters first list
// the goods matching 牛奶 and then take the first one, which adds its line.
TEST_F(CashierWindowTest, EnterOnAnEmptyFieldSearchesAndAddsTheChosenGoods) {
    ModalScript script;
    script.Then("GoodsQueryWindow", [](QWidget* w) {
        auto* box = test::Child<QLineEdit>(w, "searchField");
        TypeAndEnter(box, "牛奶");             // lists, the first id in the box
        QTest::keyClick(box, Qt::Key_Return);  // takes it
    });
    Scan("");
    ASSERT_EQ(Rows(), 1);
    EXPECT_NE(Row(0)[2].indexOf("牛奶"), -1);
}

TEST_F(CashierWindowTest, AnUnpluggedPrinterShowsTheErrorAndKeepsTheLine) {
    // Instant mode on a printer that cannot be written: the error box, the line stays.
    station.reset();
    // Set after the station is dropped, so the next login reads instant mode.
    SetSetting("PrinterSetup", "printstyle", "即时打印");
    // lpt1 is replaced by a directory of the same name, which cannot be written as a file, so
    // every print fails.
    std::filesystem::remove(folder.File("lpt1"));
    std::filesystem::create_directory(folder.File("lpt1"));
    ASSERT_TRUE(CashierLogsIn());
    Form().show();
    TypeAndEnter(Form().codeField, "100001");
    EXPECT_EQ(Form().lineList->topLevelItemCount(), 1);
    EXPECT_EQ(Form().totalDisplay->text(), "￥2.50");
    ASSERT_GE(boxes.Shown().size(), 2u);  // the login header, then the line
    EXPECT_EQ(boxes.Shown().back().caption, "错误");
}

}  // namespace
}  // namespace pos

namespace pos {
namespace {

// A whole ticket in instant print mode, as the printer receives it.
class InstantPrinting : public test::StationWindowTest,
                        public ::testing::WithParamInterface<const char*> {
protected:
    // Parameterised by printer width, 32 or 40 columns, so the exact byte layout is checked for
    // both.
    InstantPrinting() : StationWindowTest(/*demo=*/true) {}
};

// The expected bytes are built with the station's layout helpers, in the same order as the
// commands that produced them.
TEST_P(InstantPrinting, EveryCommandPrintsItsBytesInOrder) {
    const std::string width = GetParam();
    SetSetting("PrinterSetup", "printstyle", "即时打印");
    SetSetting("PrinterSetup", "PrinterStyle", width.c_str());
    SetSetting("PrinterSetup", "AutoCutPaper", "是");
    SetSetting("style", "codestyle", "总价");
    ASSERT_TRUE(CashierLogsIn());
    Form().show();
    QLineEdit* code = Form().codeField;
    const std::string header = PrintHeader(width, "恒远超市", "人民路88号", "0571-88886666");

    TypeAndEnter(code, "6909876000074");  // an extra barcode of 100007, 可口可乐 原味
    // 2 sets the quantity for the next scan, so the label's 12.34 prints as 2 × 12.34 = 24.68.
    TypeAndEnter(code, "2");
    TypeAndEnter(code, "9900001012345");  // a price label of 猪肉: 12.34 at discount 100
    // The drawer bytes follow the two item lines, in the order the keys were pressed.
    TypeAndEnter(code, "888");
    ModalScript script;
    script.Then("DeleteLineDialog", [](QWidget* w) {
        TypeAndEnter(test::Child<QLineEdit>(w, "lineNumberField"), "1");
    });
    QTest::keyClick(code, Qt::Key_Minus, Qt::KeypadModifier);
    boxes.QueueAnswer(BoxAnswer::Yes);
    // Yes clears the ticket; the bytes that follow in the expected text are the feed lines, the
    // reset and the next ticket's header.
    QTest::keyClick(code, Qt::Key_Escape);

    const std::string expected =
        header + PrintItemLine("可口可乐 原味", "10.00", "1", "10.00", width) +
        PrintItemLine("猪肉", "12.34", "2", "24.68", width) +
        std::string("\x1b\x70\x00\x3c\xff", 5) + DeletionNote("可口可乐 原味", "1") +
        std::string(6, '\n') + "\x1b@" + header;
    // The printer output must match exactly, with nothing extra between or after the parts.
    EXPECT_EQ(folder.PrinterBytes(), expected);
    EXPECT_EQ(Form().lineList->topLevelItemCount(), 0);
    EXPECT_EQ(Form().totalDisplay->text(), "￥0.00");
}

INSTANTIATE_TEST_SUITE_P(Widths, InstantPrinting, ::testing::Values("32", "40"));

}  // namespace
}  // namespace pos
