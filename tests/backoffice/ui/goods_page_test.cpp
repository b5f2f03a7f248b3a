// The "商品录入" page driven through its controls on the demo goods: add, find,
// browse, change and delete goods.
#include "backoffice/ui/goods_page.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "backoffice/ui/goods_page_fixture.h"
#include "backoffice/ui/goods_search_window.h"

namespace pos::test {
namespace {

TEST_F(GoodsPageTest, HasTheDesignedControls) {
    // Each named field must exist as a QLineEdit child. Both prices start at "0". Change and
    // delete stay disabled until an item is taken, and finish stays disabled until an
    // initialisation starts.
    for (const char* name : {"goodsIdField", "barcodeField", "barcode1Field", "barcode2Field",
                             "nameField", "unitField", "purchasePriceField", "sellingPriceField"}) {
        test::Child<QLineEdit>(page.get(), name);
    }
    EXPECT_EQ(test::Child<QLineEdit>(page.get(), "searchField"), page->searchField);
    EXPECT_EQ(page->searchField->toolTip(), "按Enter键查找!");
    EXPECT_EQ(page->purchasePriceField->text(), "0");
    EXPECT_EQ(page->sellingPriceField->text(), "0");
    struct Button {
        const char* name;
        const char* caption;
        bool enabled;
    };
    const Button buttons[] = {
        {"addButton", "增加(&A)", true},
        {"changeButton", "修改(&E)", false},
        {"deleteButton", "删除(&D)", false},
        {"previousButton", "上一条记录(&P)", true},
        {"nextButton", "下一条记录(&N)", true},
        {"startInitialisationButton", "商品初始化(&I)", true},
        {"finishInitialisationButton", "初始化完成(&F)", false},
    };
    for (const Button& b : buttons) {
        QPushButton* button = test::Child<QPushButton>(page.get(), b.name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), b.caption) << b.name;
        EXPECT_EQ(button->isEnabled(), b.enabled) << b.name;
    }
}

TEST_F(GoodsPageTest, AddStoresTheItemAndEmptiesEveryFieldPricesIncluded) {
    // Both prices are given, so the item and its barcode1 are stored. Then all eight fields are
    // emptied, the prices included.
    Type({{page->nameField, "香皂 薰衣草"},
          {page->goodsIdField, "800001"},
          {page->barcode1Field, "A800001"},
          {page->unitField, "块"},
          {page->purchasePriceField, "2.6"},
          {page->sellingPriceField, "3.9"}});
    Click(page->addButton);
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(GoodsIds("where GoodsID='800001'"), (Strings{"800001"}));
    EXPECT_EQ(BarcodesOf("800001"), (Strings{"A800001"}));
    EXPECT_EQ(Fields(), Strings(8, ""));

    // The selling price is empty now: a further add does nothing at all.
    Type({{page->nameField, "香皂"}, {page->goodsIdField, "800002"}, {page->unitField, "块"}});
    Click(page->addButton);
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_TRUE(GoodsIds("where GoodsID='800002'").empty());
}

TEST_F(GoodsPageTest, AddTellsWhyItStoresNothing) {
    struct Case {
        const char* barcode1;
        const char* barcode2;
        const char* goodsId;
        const char* price;
        const char* price1;
        const char* box;
        BoxIcon icon;
    };
    // Each case collides on one point. Barcode1 6920000000005 and barcode2 6909876000074 already
    // belong to other items, id 100001 exists, or one price is no amount. The box names the cause,
    // and the duplicate id has no icon.
    const Case cases[] = {
        {"6920000000005", "", "800001", "1", "2", "同名: 数据库已存在此名字的条码1",
         BoxIcon::Information},
        {"", "6909876000074", "800001", "1", "2", "同名: 数据库已存在此名字的条码2",
         BoxIcon::Information},
        {"", "", "100001", "1", "2", "相同编号: 数据库已存在此商品编号！", BoxIcon::None},
        // The station's words, then which text is no price.
        {"", "", "800001", "", "2", "错误: 保存中出错！\n\"\" 不是有效的金额", BoxIcon::Error},
        {"", "", "800001", "abc", "2", "错误: 保存中出错！\n\"abc\" 不是有效的金额",
         BoxIcon::Error},
        {"", "", "800001", "1", "xyz", "错误: 保存中出错！\n\"xyz\" 不是有效的金额",
         BoxIcon::Error},
    };
    const int goods = CountRows(Goods(), "Goods");
    const int barcodes = CountRows(Goods(), "GoodsIDList");
    // For each case, the fields must keep what was typed and both row counts must stay as they
    // were before the first case.
    for (const Case& c : cases) {
        Type({{page->nameField, "香皂"},
              {page->goodsIdField, c.goodsId},
              {page->barcode1Field, c.barcode1},
              {page->barcode2Field, c.barcode2},
              {page->unitField, "块"},
              {page->purchasePriceField, c.price},
              {page->sellingPriceField, c.price1}});
        const Strings typed = Fields();
        Click(page->addButton);
        ASSERT_EQ(BoxTexts().size(), 1u) << c.box;
        EXPECT_EQ(BoxTexts()[0], c.box);
        EXPECT_EQ(boxes.Shown()[0].icon, c.icon) << c.box;
        EXPECT_EQ(Fields(), typed) << "the fields keep what was typed";
        EXPECT_EQ(CountRows(Goods(), "Goods"), goods) << c.box;
        EXPECT_EQ(CountRows(Goods(), "GoodsIDList"), barcodes) << c.box;
        // Assigning a fresh ScriptedMessageBoxes empties Shown while the application keeps the
        // same object's address, so each case sees only its own box.
        boxes = test::ScriptedMessageBoxes();
    }
}

TEST_F(GoodsPageTest, ANameGbkCannotHoldIsStoredAndShownWhole) {
    // Korean, a rare CJK character and an emoji all lie outside GBK. The name must come back
    // unchanged both in the field after a search and in the GdsName column.
    const QString name = QString::fromUtf8("김치 𠮷 🍜 面");
    page->nameField->setText(name);
    Type({{page->goodsIdField, "800001"},
          {page->unitField, "份"},
          {page->purchasePriceField, "5"},
          {page->sellingPriceField, "9"}});
    Click(page->addButton);
    ASSERT_TRUE(boxes.Shown().empty());
    Pick("800001");
    EXPECT_EQ(page->nameField->text(), name);
    EXPECT_EQ(ColumnTexts(Goods(), "select * from Goods where GoodsID='800001'", "GdsName"),
              (Strings{name.toStdString()}));
}

TEST_F(GoodsPageTest, SearchShowsTheGoodsFoundAndTakesTheRowChosen) {
    int rows = 0;
    ModalScript script;
    // The search for 可口可乐 fills a 600 by 430 window with nine rows. Row index 2 is 100003, so two
    // Down keys from the first row take it.
    script.Then("GoodsSearchWindow", [&](QWidget* w) {
        auto* window = static_cast<GoodsSearchWindow*>(w);
        EXPECT_EQ(window->windowTitle(), "查找结果");
        EXPECT_EQ(window->size(), QSize(600, 430));
        QTableWidget* grid = window->resultsGrid;
        const QStringList titles{"商品名", "商品编号", "条形码", "单位", "进价", "售价"};
        const int widths[] = {155, 95, 112, 39, 71, 78};
        for (int c = 0; c < 6; ++c) {
            EXPECT_EQ(grid->horizontalHeaderItem(c)->text(), titles[c]);
            EXPECT_EQ(grid->columnWidth(c), widths[c]);
        }
        rows = grid->rowCount();
        EXPECT_EQ(grid->item(2, 1)->text(), "100003");
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Return);
    });
    Enter("可口可乐");
    EXPECT_EQ(rows, 9);
    EXPECT_EQ(Fields(),
              (Strings{"可口可乐 大装", "100003", "6901234000030", "", "", "瓶", "3.6", "5"}));
    // Taking a row enables change and delete and puts focus back in the search field for the next
    // search.
    EXPECT_TRUE(page->changeButton->isEnabled());
    EXPECT_TRUE(page->deleteButton->isEnabled());
    EXPECT_TRUE(page->searchField->isEnabled());
    EXPECT_EQ(page->focusWidget(), page->searchField);
}

TEST_F(GoodsPageTest, EscInTheResultWindowEmptiesTheSearchAndChangesNothing) {
    ModalScript script;
    script.Then("GoodsSearchWindow", [](QWidget* w) {
        // Esc closes the results without taking a row. The search is emptied, and the fields
        // return to the blank state with prices "0", unlike after an Add, which empties the prices
        // too.
        QTest::keyClick(static_cast<GoodsSearchWindow*>(w)->resultsGrid, Qt::Key_Escape);
    });
    Enter("可口可乐");
    EXPECT_EQ(script.Remaining(), 0u);
    EXPECT_EQ(page->searchField->text(), "");
    EXPECT_EQ(Fields(), (Strings{"", "", "", "", "", "", "0", "0"}));
    EXPECT_FALSE(page->changeButton->isEnabled());
    EXPECT_FALSE(page->deleteButton->isEnabled());
}

TEST_F(GoodsPageTest, ASearchWithoutHitsShowsNothing) {
    // A search with no hits opens no window and shows no box, and it keeps the typed text.
    ModalScript script;  // fails the test if a window comes
    Enter("不存在的商品");
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(script.Seen().size(), 0u);
    EXPECT_TRUE(page->searchField->isEnabled());
    EXPECT_EQ(page->searchField->text(), "不存在的商品");
}

TEST_F(GoodsPageTest, BrowsingShowsEachItemWithItsOwnBarcodes) {
    // 100001 has three barcodes, and its two fields show two of them. Previous on the first record
    // stays put. 100002 has no extra barcodes, so both fields clear when browsing reaches it.
    Pick("可口可乐");
    EXPECT_EQ(page->goodsIdField->text(), "100001");
    EXPECT_EQ(page->barcode1Field->text(), "6920000000005");  // the first two of three
    EXPECT_FALSE(page->barcode2Field->text().isEmpty());
    Click(page->previousButton);  // already the first
    EXPECT_EQ(page->goodsIdField->text(), "100001");
    Click(page->nextButton);
    EXPECT_EQ(page->goodsIdField->text(), "100002");
    EXPECT_EQ(page->barcode1Field->text(), "");
    EXPECT_EQ(page->barcode2Field->text(), "");
    Click(page->previousButton);
    EXPECT_EQ(page->goodsIdField->text(), "100001");
}

TEST_F(GoodsPageTest, ChangeKeepsOnlyTheBarcodesShown) {
    // Change rewrites the barcode list from the two fields shown, so one of the three barcodes is
    // dropped. Two remain, the same two as shown in any order, and the new name and price read
    // back.
    Pick("100001");
    ASSERT_EQ(BarcodesOf("100001").size(), 3u);
    const Strings shown{page->barcode1Field->text().toStdString(),
                        page->barcode2Field->text().toStdString()};
    Type({{page->nameField, "可口可乐 新装"}, {page->sellingPriceField, "2.8"}});
    Click(page->changeButton);
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(Fields(), Strings(8, ""));
    EXPECT_FALSE(page->changeButton->isEnabled());
    Strings kept = BarcodesOf("100001");
    EXPECT_EQ(kept.size(), 2u);
    EXPECT_TRUE(std::is_permutation(kept.begin(), kept.end(), shown.begin()));
    Pick("100001");
    EXPECT_EQ(page->nameField->text(), "可口可乐 新装");
    EXPECT_EQ(page->sellingPriceField->text(), "2.8");
}

TEST_F(GoodsPageTest, ChangeWithABarcodeOfAnotherItemSaysSoAndStoresNothing) {
    Pick("100001");
    const Strings barcodesBefore = BarcodesOf("100001");
    ASSERT_EQ(barcodesBefore.size(), 3u);
    const Strings nameBefore =
        ColumnTexts(Goods(), "select * from Goods where GoodsID='100001'", "GdsName");
    // 6909876000074 belongs to 100007, so Change refuses with an information box. It stores
    // neither the barcode nor the new name, keeps the fields and leaves the button enabled.
    Type({{page->nameField, "可口可乐 新装"}, {page->barcode1Field, "6909876000074"}});  // 100007's
    const Strings typed = Fields();
    Click(page->changeButton);
    EXPECT_EQ(BoxTexts(), (Strings{"重名: 已存在此条码！"}));
    EXPECT_EQ(boxes.Shown()[0].icon, BoxIcon::Information);
    EXPECT_EQ(BarcodesOf("100001"), barcodesBefore);
    EXPECT_EQ(BarcodesOf("100007"), (Strings{"6909876000074"}));
    EXPECT_EQ(ColumnTexts(Goods(), "select * from Goods where GoodsID='100001'", "GdsName"),
              nameBefore);

    // The typed fields stay, so mending the barcode and changing again works.
    EXPECT_EQ(Fields(), typed);
    ASSERT_TRUE(page->changeButton->isEnabled());
    Type({{page->barcode1Field, "6900000000999"}});
    // After the barcode is mended, the same change succeeds without a second box.
    Click(page->changeButton);
    EXPECT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(ColumnTexts(Goods(), "select * from Goods where GoodsID='100001'", "GdsName"),
              (Strings{"可口可乐 新装"}));
}

TEST_F(GoodsPageTest, ChangeOfAnotherNumberSaysItIsNotThere) {
    Pick("100001");
    // With the goods id altered, Change finds no item to update. It says so, keeps the button
    // enabled and keeps the altered id in the field.
    Type({{page->goodsIdField, "100001X"}});
    Click(page->changeButton);
    EXPECT_EQ(BoxTexts(), (Strings{"错误: 你可能修改了商品编号,找不到修改的资料！"}));
    EXPECT_TRUE(page->changeButton->isEnabled());
    EXPECT_EQ(page->goodsIdField->text(), "100001X");
}

TEST_F(GoodsPageTest, DeleteAsksFirstAndThenRemovesTheItemWithItsBarcodes) {
    // No keeps the row and the button. Yes removes 100001 with all its barcodes, leaves 100002 in
    // place and disables delete, while the fields still show the deleted item.
    Pick("可口可乐");
    const int goods = CountRows(Goods(), "Goods");
    boxes.QueueAnswer(BoxAnswer::No);
    Click(page->deleteButton);
    EXPECT_EQ(BoxTexts(), (Strings{"删除: 确定删除此记录吗？"}));
    EXPECT_EQ(boxes.Shown()[0].icon, BoxIcon::Question);
    EXPECT_EQ(CountRows(Goods(), "Goods"), goods);
    EXPECT_TRUE(page->deleteButton->isEnabled());

    boxes.QueueAnswer(BoxAnswer::Yes);
    Click(page->deleteButton);
    EXPECT_EQ(CountRows(Goods(), "Goods"), goods - 1);
    EXPECT_TRUE(GoodsIds("where GoodsID='100001'").empty());
    EXPECT_TRUE(BarcodesOf("100001").empty());
    EXPECT_EQ(GoodsIds("where GoodsID='100002'"), (Strings{"100002"}));
    EXPECT_FALSE(page->deleteButton->isEnabled());
    EXPECT_EQ(page->goodsIdField->text(), "100001") << "the fields keep the deleted item";
}

}  // namespace
}  // namespace pos::test
