// The goods query window shown modally and driven with key presses, on the demo goods.
#include "sale/ui/goods_query_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <functional>
#include <ostream>

#include "data/query.h"
#include "platform/ui/station_application.h"
#include "support/scripted_message_boxes.h"
#include "support/station_folder_fixture.h"
#include "support/ui/modal_script.h"

namespace pos {
namespace {

using test::ModalScript;
using test::StationFolder;

// Holds one goods query window over a station folder with goods: 370 of them by the keypad test,
// and 18 whose rows match "奶".
class GoodsQueryWindowTest : public ::testing::Test {
protected:
    // Shows the window modally, runs the steps inside it, returns exec()'s result.
    int Run(const std::function<void()>& steps) {
        // The script runs the steps once a widget named GoodsQueryWindow appears, so they execute
        // inside exec()'s modal loop. exec() returns only after a step ends the dialog: 6 when
        // Enter takes a listed row, 7 on Escape.
        ModalScript script;
        script.Then("GoodsQueryWindow", [&](QWidget*) { steps(); });
        return window.exec();
    }
    // Key presses go to the search field, which is where the window reacts to Enter, the arrows
    // and Escape.
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(window.searchField, static_cast<Qt::Key>(key), modifiers);
    }
    void Type(const QString& text) { test::TypeText(window.searchField, text); }
    QString Cell(int row, int column) const {
        const QTableWidgetItem* item = window.goodsList->item(row, column);
        return item != nullptr ? item->text() : QString("<none>");
    }
    // The rows the list shows as selected.
    std::vector<int> SelectedRows() const {
        std::vector<int> rows;
        for (const QModelIndex& index : window.goodsList->selectionModel()->selectedRows())
            rows.push_back(index.row());
        return rows;
    }
    // The vertical header marks the current row with "▶" and leaves other rows empty.
    QString RowMark(int row) const { return window.goodsList->verticalHeaderItem(row)->text(); }
    // The current row as the list shows it: selected, marked, and the box holds its id.
    void ExpectCurrentRow(int row) const {
        EXPECT_EQ(window.goodsList->currentRow(), row);
        EXPECT_EQ(SelectedRows(), std::vector<int>{row});
        EXPECT_EQ(RowMark(row), "▶");
        EXPECT_EQ(window.searchField->text(), Cell(row, 1));
        // The whole id is selected, so the next typed text replaces it;
        // TypingOverTheShownIdSearchesAgain relies on this.
        EXPECT_EQ(window.searchField->selectedText(), window.searchField->text());
    }

    StationFolder folder{true};
    GoodsQueryWindow window{folder.Goods()};
};

// Checks the window's fixed size, font, captions and column widths. The list starts empty, selects
// whole rows, allows no editing and keeps its row header visible for the mark.
TEST_F(GoodsQueryWindowTest, LooksAsDesigned) {
    EXPECT_EQ(window.objectName(), "GoodsQueryWindow");
    EXPECT_EQ(window.windowTitle(), "查询商品");
    EXPECT_EQ(window.size(), QSize(460, 365));
    EXPECT_EQ(window.font().pixelSize(), 16);
    EXPECT_EQ(window.font().families().value(0), "宋体");
    ASSERT_EQ(test::Child<QLineEdit>(&window, "searchField"), window.searchField);
    ASSERT_EQ(test::Child<QTableWidget>(&window, "goodsList"), window.goodsList);
    EXPECT_EQ(window.searchField->placeholderText(),
              "可输入商品条形码,商品名称,商品编码进行模糊查询!");
    EXPECT_EQ(window.searchField->toolTip(), "可输入商品条形码,商品名称,商品编码进行模糊查询!");
    EXPECT_TRUE(window.searchField->text().isEmpty());

    QTableWidget* grid = window.goodsList;
    const QStringList titles{"商品名称", "商品编码", "单价"};
    const int widths[] = {198, 101, 113};
    ASSERT_EQ(grid->columnCount(), 3);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(grid->horizontalHeaderItem(c)->text(), titles[c]);
        EXPECT_EQ(grid->columnWidth(c), widths[c]);
    }
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_EQ(grid->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(grid->verticalHeader()->isHidden());
}

// The first Return searches, lists the matches, makes row 0 current and puts its id 100064 in the
// box. The second Return takes that row, so exec() returns 6 and ChosenGoodsId holds the id.
TEST_F(GoodsQueryWindowTest, FirstEnterListsMatchesAndTheSecondTakesTheFirst) {
    int result = Run([&] {
        EXPECT_EQ(QApplication::focusWidget(), window.searchField);
        Type("奶");
        Key(Qt::Key_Return);
        ASSERT_EQ(window.goodsList->rowCount(), 18);
        EXPECT_EQ(Cell(0, 0), "纯牛奶 小装");
        EXPECT_EQ(Cell(0, 1), "100064");
        EXPECT_EQ(Cell(0, 2), "￥3.20");
        EXPECT_EQ(Cell(17, 0), "酸奶 经典款");
        ExpectCurrentRow(0);
        EXPECT_EQ(window.searchField->text(), "100064");
        Key(Qt::Key_Return);
    });
    EXPECT_EQ(result, 6);
    EXPECT_EQ(window.ChosenGoodsId(), "100064");
}

// An empty search lists at most 100 goods, here running from 100001 in row 0 to 100100 in row 99.
TEST_F(GoodsQueryWindowTest, KeypadEnterOnAnEmptyBoxListsTheFirstHundredGoods) {
    int result = Run([&] {
        Key(Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_EQ(window.goodsList->rowCount(), 100);  // of 370
        EXPECT_EQ(Cell(99, 1), "100100");
        ExpectCurrentRow(0);
        EXPECT_EQ(window.searchField->text(), "100001");
        Key(Qt::Key_Enter, Qt::KeypadModifier);
    });
    EXPECT_EQ(result, 6);
    EXPECT_EQ(window.ChosenGoodsId(), "100001");
}

// Each Down moves the current row by one and copies that row's id into the box, and the row left
// behind loses its mark.
TEST_F(GoodsQueryWindowTest, DownTwiceThenEnterTakesTheThirdRow) {
    int result = Run([&] {
        Type("奶");
        Key(Qt::Key_Return);
        Key(Qt::Key_Down);
        Key(Qt::Key_Down);
        ExpectCurrentRow(2);
        EXPECT_EQ(RowMark(0), "");
        EXPECT_EQ(window.searchField->text(), "100066");
        Key(Qt::Key_Return);
    });
    EXPECT_EQ(result, 6);
    EXPECT_EQ(window.ChosenGoodsId(), "100066");
}

// Up on row 0 and Down on the last row leave the current row where it is.
TEST_F(GoodsQueryWindowTest, ArrowsStayAtTheFirstAndTheLastRow) {
    int result = Run([&] {
        Type("奶 小装");
        Key(Qt::Key_Return);
        ASSERT_EQ(window.goodsList->rowCount(), 2);
        Key(Qt::Key_Up);
        ExpectCurrentRow(0);
        Key(Qt::Key_Down);
        Key(Qt::Key_Down);
        ExpectCurrentRow(1);
        EXPECT_EQ(Cell(1, 0), "酸奶 小装");
        Key(Qt::Key_Return);
    });
    EXPECT_EQ(result, 6);
    EXPECT_EQ(window.ChosenGoodsId(), "100073");
}

// Reads the extra barcode stored for 100007 in GoodsIDList, so finding the goods by it shows that
// the search consults that table.
TEST_F(GoodsQueryWindowTest, AnExtraBarcodeFindsItsGoods) {
    data::Query barcodes(folder.Goods());
    barcodes.SetSql("select * from GoodsIDList where GoodsID=:x");
    barcodes.SetParam("x", "100007");
    barcodes.Open();
    const QString barcode = QString::fromStdString(barcodes.FieldByName("GoodsBarID").AsText());

    int result = Run([&] {
        Type(barcode);
        Key(Qt::Key_Return);
        ASSERT_EQ(window.goodsList->rowCount(), 1);
        ExpectCurrentRow(0);
        EXPECT_EQ(window.searchField->text(), "100007");
        Key(Qt::Key_Return);
    });
    EXPECT_EQ(result, 6);
    EXPECT_EQ(window.ChosenGoodsId(), "100007");
}

// Typing replaces the selected id, so the next Return searches for the new text instead of taking
// the row.
TEST_F(GoodsQueryWindowTest, TypingOverTheShownIdSearchesAgain) {
    int result = Run([&] {
        Type("奶");
        Key(Qt::Key_Return);
        ASSERT_EQ(window.searchField->text(), "100064");
        Type("酸奶");  // replaces the selected id
        EXPECT_EQ(window.searchField->text(), "酸奶");
        Key(Qt::Key_Return);
        EXPECT_EQ(window.goodsList->rowCount(), 9);
        ExpectCurrentRow(0);
        EXPECT_EQ(window.searchField->text(), "100073");
        Key(Qt::Key_Return);
    });
    EXPECT_EQ(result, 6);
    EXPECT_EQ(window.ChosenGoodsId(), "100073");
}

// With no rows, Down changes nothing and Return searches again instead of closing, so only Escape
// ends the dialog, with result 7.
TEST_F(GoodsQueryWindowTest, ASearchWithoutMatchesEmptiesTheListAndKeepsTheText) {
    int result = Run([&] {
        Type("奶");
        Key(Qt::Key_Return);
        ASSERT_EQ(window.goodsList->rowCount(), 18);
        window.searchField->clear();
        Type("无此商品");
        Key(Qt::Key_Return);
        EXPECT_EQ(window.goodsList->rowCount(), 0);
        EXPECT_EQ(window.searchField->text(), "无此商品");
        Key(Qt::Key_Down);
        EXPECT_EQ(window.searchField->text(), "无此商品");
        Key(Qt::Key_Return);  // searches again; nothing to take
        EXPECT_TRUE(window.isVisible());
        Key(Qt::Key_Escape);
    });
    EXPECT_EQ(result, 7);
    EXPECT_EQ(window.ChosenGoodsId(), "");
}

// A named way to close the window. PrintTo lets gtest print the label instead of the bytes of the
// function object.
struct ClosingCase {
    const char* label;
    std::function<void(GoodsQueryWindow&)> close;
};
void PrintTo(const ClosingCase& c, std::ostream* os) {
    *os << c.label;
}

class GoodsQueryWindowClosingTest : public GoodsQueryWindowTest,
                                    public ::testing::WithParamInterface<ClosingCase> {};

// Both Escape and closing the window leave with no chosen id and a result other than 6.
TEST_P(GoodsQueryWindowClosingTest, LeavingWithoutEnterChoosesNothing) {
    int result = Run([&] {
        Type("奶");
        Key(Qt::Key_Return);
        ASSERT_EQ(window.goodsList->rowCount(), 18);
        GetParam().close(window);
    });
    EXPECT_NE(result, 6);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.ChosenGoodsId(), "");
}

INSTANTIATE_TEST_SUITE_P(Ways, GoodsQueryWindowClosingTest,
                         ::testing::Values(ClosingCase{"Escape",
                                                       [](GoodsQueryWindow& w) {
                                                           QTest::keyClick(w.searchField,
                                                                           Qt::Key_Escape);
                                                           EXPECT_EQ(w.result(), 7);
                                                       }},
                                           ClosingCase{"CloseButton",
                                                       [](GoodsQueryWindow& w) { w.close(); }}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(GoodsQueryWindowTest, ADatabaseErrorIsReportedAndTheWindowStaysOpenWithNothingListed) {
    // The scripted boxes record each message instead of showing it. They are detached at the end
    // so the application no longer points at this local object.
    auto* app = static_cast<StationApplication*>(qApp);
    test::ScriptedMessageBoxes boxes;
    app->SetMessageBoxes(&boxes);
    int result = Run([&] {
        Type("奶");
        Key(Qt::Key_Return);
        ASSERT_EQ(window.goodsList->rowCount(), 18);
        // Dropping GoodsIDList makes the next search fail, because searching reads that table, as
        // the extra barcode test shows.
        data::Query drop(folder.Goods());
        drop.SetSql("drop table GoodsIDList");
        drop.Exec();

        Type("酸奶");
        Key(Qt::Key_Return);
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].caption, "错误");
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.goodsList->rowCount(), 0);
        EXPECT_EQ(window.searchField->text(), "酸奶");
        Key(Qt::Key_Escape);
    });
    app->SetMessageBoxes(nullptr);
    EXPECT_EQ(result, 7);
    EXPECT_EQ(window.ChosenGoodsId(), "");
}

// Clicking row 3 makes it current, puts its id 100067 in the box and gives focus back to the
// search field, so Enter there takes the clicked row.
TEST_F(GoodsQueryWindowTest, AClickedRowIsShownInTheBoxAndTakenByEnter) {
    int result = Run([&] {
        Type("奶");
        Key(Qt::Key_Return);
        QRect row3 = window.goodsList->visualItemRect(window.goodsList->item(3, 0));
        QTest::mouseClick(window.goodsList->viewport(), Qt::LeftButton, {}, row3.center());
        ExpectCurrentRow(3);
        EXPECT_EQ(window.searchField->text(), "100067");
        EXPECT_EQ(QApplication::focusWidget(), window.searchField);
        Key(Qt::Key_Return);
    });
    EXPECT_EQ(result, 6);
    EXPECT_EQ(window.ChosenGoodsId(), "100067");
}

}  // namespace
}  // namespace pos
