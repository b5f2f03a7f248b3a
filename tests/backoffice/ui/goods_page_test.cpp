// The "商品录入" page driven through its controls on the demo goods: add, find,
// browse, change and delete goods, and the goods initialisation.
#include "backoffice/ui/goods_page.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <memory>
#include <optional>

#include "backoffice/back_office_rows.h"
#include "backoffice/ui/goods_search_window.h"
#include "data/query.h"
#include "platform/ui/station_application.h"
#include "support/scripted_message_boxes.h"
#include "support/station_folder_fixture.h"
#include "support/ui/modal_script.h"

namespace pos {
namespace {

using test::ColumnTexts;
using test::CountRows;
using test::ModalScript;
using Strings = std::vector<std::string>;

StationApplication* App() {
    return qobject_cast<StationApplication*>(QCoreApplication::instance());
}

class GoodsPageTest : public ::testing::Test {
protected:
    GoodsPageTest() {
        App()->SetMessageBoxes(&boxes);
        NewPage();
    }
    ~GoodsPageTest() override {
        page.reset();
        App()->SetMessageBoxes(nullptr);
    }
    void NewPage() {
        page.reset();
        page = std::make_unique<GoodsPage>(folder.Databases(), boxes, nullptr);
        page->SetClock([] { return DateTime::FromCivil(2026, 3, 31, 9, 30, 0); });
        page->show();
        page->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    }

    data::Connection& Goods() { return folder.Goods(); }
    void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    void Enter(const QString& text) { test::TypeAndEnter(page->searchField, text); }
    // Searches and takes the row `downs` rows below the first in the result window.
    void Pick(const QString& text, int downs = 0) {
        ModalScript script;
        script.Then("GoodsSearchWindow", [downs](QWidget* w) {
            auto* window = static_cast<GoodsSearchWindow*>(w);
            for (int i = 0; i < downs; ++i)
                QTest::keyClick(window->resultsGrid, Qt::Key_Down);
            QTest::keyClick(window->resultsGrid, Qt::Key_Return);
        });
        Enter(text);
    }
    Strings Fields() const {
        Strings f;
        for (QLineEdit* e : {page->nameField, page->goodsIdField, page->barcodeField,
                             page->barcode1Field, page->barcode2Field, page->unitField,
                             page->purchasePriceField, page->sellingPriceField})
            f.push_back(e->text().toStdString());
        return f;
    }
    void Type(std::initializer_list<std::pair<QLineEdit*, const char*>> fields) {
        for (const auto& [edit, text] : fields) {
            edit->clear();
            test::TypeText(edit, QString::fromUtf8(text));
        }
    }
    Strings BoxTexts() const {
        Strings texts;
        for (const Box& b : boxes.Shown())
            texts.push_back(b.caption + ": " + b.text);
        return texts;
    }
    Strings GoodsIds(const std::string& where = "") {
        return ColumnTexts(Goods(), "select * from Goods " + where + " order by GoodsID",
                           "GoodsID");
    }
    Strings BarcodesOf(const std::string& goodsId) {
        return ColumnTexts(
            Goods(),
            "select * from GoodsIDList where GoodsID='" + goodsId + "' order by GoodsBarID",
            "GoodsBarID");
    }
    bool Initialising() const {
        EXPECT_NE(page->startInitialisationButton->isEnabled(),
                  page->finishInitialisationButton->isEnabled());
        return page->finishInitialisationButton->isEnabled();
    }

    test::StationFolder folder{true};
    test::ScriptedMessageBoxes boxes;
    std::unique_ptr<GoodsPage> page;
};

TEST_F(GoodsPageTest, HasTheDesignedControls) {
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
        boxes = test::ScriptedMessageBoxes();
    }
}

TEST_F(GoodsPageTest, ANameGbkCannotHoldIsStoredAndShownWhole) {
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
    EXPECT_TRUE(page->changeButton->isEnabled());
    EXPECT_TRUE(page->deleteButton->isEnabled());
    EXPECT_TRUE(page->searchField->isEnabled());
    EXPECT_EQ(page->focusWidget(), page->searchField);
}

TEST_F(GoodsPageTest, EscInTheResultWindowEmptiesTheSearchAndChangesNothing) {
    ModalScript script;
    script.Then("GoodsSearchWindow", [](QWidget* w) {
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
    ModalScript script;  // fails the test if a window comes
    Enter("不存在的商品");
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(script.Seen().size(), 0u);
    EXPECT_TRUE(page->searchField->isEnabled());
    EXPECT_EQ(page->searchField->text(), "不存在的商品");
}

TEST_F(GoodsPageTest, BrowsingShowsEachItemWithItsOwnBarcodes) {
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
    Click(page->changeButton);
    EXPECT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(ColumnTexts(Goods(), "select * from Goods where GoodsID='100001'", "GdsName"),
              (Strings{"可口可乐 新装"}));
}

TEST_F(GoodsPageTest, ChangeOfAnotherNumberSaysItIsNotThere) {
    Pick("100001");
    Type({{page->goodsIdField, "100001X"}});
    Click(page->changeButton);
    EXPECT_EQ(BoxTexts(), (Strings{"错误: 你可能修改了商品编号,找不到修改的资料！"}));
    EXPECT_TRUE(page->changeButton->isEnabled());
    EXPECT_EQ(page->goodsIdField->text(), "100001X");
}

TEST_F(GoodsPageTest, DeleteAsksFirstAndThenRemovesTheItemWithItsBarcodes) {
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

class GoodsInitialisationPageTest : public GoodsPageTest {
protected:
    void StartAndScanThree() {
        Click(page->startInitialisationButton);
        ASSERT_TRUE(Initialising());
        EXPECT_EQ(page->focusWidget(), page->searchField);
        Enter("100001");  // three extra barcodes
        EXPECT_EQ(page->goodsIdField->text(), "100001");
        EXPECT_EQ(page->searchField->text(), "");
        Enter("6901234000023");  // 100002 by its barcode
        Enter("100003");
        ASSERT_TRUE(boxes.Shown().empty()) << BoxTexts()[0];
    }
    Strings Rows(const std::string& table) {
        data::Query q(Goods());
        q.SetSql("select * from " + table);
        q.Open();
        Strings rows;
        for (q.First(); !q.Eof(); q.Next()) {
            std::string row;
            for (const std::string& name : q.FieldNames())
                row += q.FieldByName(name).AsText() + "|";
            rows.push_back(row);
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    }
};

TEST_F(GoodsInitialisationPageTest, FinishYesReplacesTheGoodsFileWithTheScan) {
    StartAndScanThree();
    boxes.QueueAnswer(BoxAnswer::Yes);
    Click(page->finishInitialisationButton);
    EXPECT_EQ(BoxTexts(), (Strings{"替换: 是否用你刚刚扫描的商品的数据库替换现在的数据库？"}));
    EXPECT_EQ(boxes.Shown()[0].icon, BoxIcon::Question);
    EXPECT_FALSE(Initialising());
    EXPECT_EQ(GoodsIds(), (Strings{"100001", "100002", "100003"}));
    EXPECT_EQ(CountRows(Goods(), "GoodsIDList"), 3);
    EXPECT_FALSE(Goods().TableExists("TempGoods"));
    EXPECT_FALSE(Goods().TableExists("TempGoodsList"));
}

TEST_F(GoodsInitialisationPageTest, WhileTheReplaceQuestionIsUpTheScanIsStillUnderWay) {
    StartAndScanThree();
    std::optional<bool> finishedWhileAsked;
    bool scanKeptWhileAsked = false;
    boxes.WhileShown([&](const Box&) {
        data::Query flag(folder.Sales());
        flag.SetSql("select * from UTemp");
        flag.Open();
        if (!flag.IsEmpty())
            finishedWhileAsked = flag.FieldByName("UseTemp").AsBool();
        scanKeptWhileAsked = Goods().TableExists("TempGoods");
    });
    boxes.QueueAnswer(BoxAnswer::Yes);
    Click(page->finishInitialisationButton);
    EXPECT_EQ(finishedWhileAsked, std::optional<bool>(false))
        << "a stop while the question is up would drop the scan";
    EXPECT_TRUE(scanKeptWhileAsked);
    EXPECT_FALSE(Initialising());
    EXPECT_EQ(GoodsIds(), (Strings{"100001", "100002", "100003"}));
}

TEST_F(GoodsInitialisationPageTest, FinishNoLeavesTheGoodsFileAsItWas) {
    const Strings goods = Rows("Goods");
    const Strings barcodes = Rows("GoodsIDList");
    StartAndScanThree();
    boxes.QueueAnswer(BoxAnswer::No);
    Click(page->finishInitialisationButton);
    EXPECT_FALSE(Initialising());
    EXPECT_EQ(Rows("Goods"), goods);
    EXPECT_EQ(Rows("GoodsIDList"), barcodes);
    EXPECT_FALSE(Goods().TableExists("TempGoods"));
    EXPECT_FALSE(Goods().TableExists("TempGoodsList"));
    // Back to normal: Enter searches again.
    ModalScript script;
    script.Then("GoodsSearchWindow",
                [](QWidget* w) { static_cast<GoodsSearchWindow*>(w)->reject(); });
    Enter("100004");
}

TEST_F(GoodsInitialisationPageTest, ScanningTellsWhatItCannotCopy) {
    Click(page->startInitialisationButton);
    Enter("6909876000074");  // an extra barcode: not looked up
    Enter("100005");
    Enter("9900005123456");  // scale label of 9900005
    Enter("100005");
    EXPECT_EQ(BoxTexts(), (Strings{"错误: 找不到此商品,请增加此商品后，在扫描进去!",
                                   "重复: 已存在此商品编号！"}));
    EXPECT_EQ(boxes.Shown()[0].icon, BoxIcon::Error);
    EXPECT_EQ(page->goodsIdField->text(), "100005");
    EXPECT_EQ(ColumnTexts(Goods(), "select * from TempGoods order by GoodsID", "GoodsID"),
              (Strings{"100005", "9900005"}));
}

TEST_F(GoodsInitialisationPageTest, AnUnknownScanKeepsTheScannedText) {
    Click(page->startInitialisationButton);
    Enter("123456789");
    EXPECT_EQ(page->searchField->text(), "123456789");
}

TEST_F(GoodsInitialisationPageTest, QuittingMidwayContinuesTheSameInitialisation) {
    Click(page->startInitialisationButton);
    Enter("100001");
    NewPage();  // the console of the next run
    EXPECT_TRUE(Initialising());
    Enter("100001");
    Enter("100002");
    EXPECT_EQ(BoxTexts(), (Strings{"重复: 已存在此商品编号！"}));
    boxes.QueueAnswer(BoxAnswer::Yes);
    Click(page->finishInitialisationButton);
    EXPECT_EQ(GoodsIds(), (Strings{"100001", "100002"}));
    EXPECT_EQ(CountRows(Goods(), "GoodsIDList"), 3);
}

TEST_F(GoodsInitialisationPageTest, AStartThatFailsLeavesThePageAndTheStoredStateAsTheyWere) {
    test::ExecSql(Goods(), "pragma query_only=1");  // the goods file cannot be written
    Click(page->startInitialisationButton);
    test::ExecSql(Goods(), "pragma query_only=0");
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].caption, "错误");
    EXPECT_FALSE(Initialising());
    NewPage();  // the next run sees no initialisation either
    EXPECT_FALSE(Initialising());
    Click(page->startInitialisationButton);
    ASSERT_TRUE(Initialising());
    Enter("100001");
    boxes.QueueAnswer(BoxAnswer::Yes);
    Click(page->finishInitialisationButton);
    EXPECT_EQ(boxes.Shown().size(), 2u);  // the error, then the replace question
    EXPECT_EQ(GoodsIds(), (Strings{"100001"}));
}

TEST_F(GoodsInitialisationPageTest, AnInitialisationMarkedWithoutItsTablesCanBeFinished) {
    const Strings goods = Rows("Goods");
    test::ExecSql(folder.Sales(), "update UTemp set UseTemp=0");
    NewPage();
    ASSERT_TRUE(Initialising());
    boxes.QueueAnswer(BoxAnswer::Yes);
    Click(page->finishInitialisationButton);
    EXPECT_EQ(BoxTexts(), (Strings{"替换: 是否用你刚刚扫描的商品的数据库替换现在的数据库？",
                                   std::string("替换: ") + kNoScanToReplaceWith}));
    EXPECT_FALSE(Initialising());
    EXPECT_EQ(Rows("Goods"), goods);
}

// The release of the Enter that closed a message box reaches the scan field;
// only a release after a press in the field scans.
TEST_F(GoodsInitialisationPageTest, OnlyAnEnterPressedInTheFieldScansAndAnEmptyFieldScansNothing) {
    Click(page->startInitialisationButton);
    Enter("123456789");  // unknown: its box is closed with Enter
    QTest::keyRelease(page->searchField, Qt::Key_Return);
    QTest::keyRelease(page->searchField, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(boxes.Shown().size(), 1u);

    Enter("100001");
    Enter("100001");  // "已存在此商品编号！", and the field is emptied
    ASSERT_EQ(boxes.Shown().size(), 2u);
    QTest::keyRelease(page->searchField, Qt::Key_Return);
    Enter("");
    EXPECT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(ColumnTexts(Goods(), "select * from TempGoods order by GoodsID", "GoodsID"),
              (Strings{"100001"}));
}

int RefuseCopyIntoGoodsIdList(void*, int action, const char* table, const char*, const char*,
                              const char*) {
    return action == SQLITE_INSERT && table != nullptr && data::FoldCase(table) == "goodsidlist"
               ? SQLITE_DENY
               : SQLITE_OK;
}

TEST_F(GoodsInitialisationPageTest, AFailedReplacementKeepsTheOldFileAndTheInitialisation) {
    const Strings goods = Rows("Goods");
    const Strings barcodes = Rows("GoodsIDList");
    StartAndScanThree();
    // "select * into GoodsIDList from TempGoodsList" cannot write its rows.
    sqlite3_set_authorizer(Goods().Handle(), RefuseCopyIntoGoodsIdList, nullptr);
    boxes.QueueAnswer(BoxAnswer::Yes);
    Click(page->finishInitialisationButton);
    sqlite3_set_authorizer(Goods().Handle(), nullptr, nullptr);
    Goods().SchemaChanged();

    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[1].caption, "错误");
    EXPECT_TRUE(Initialising());
    EXPECT_EQ(Rows("Goods"), goods);
    EXPECT_EQ(Rows("GoodsIDList"), barcodes);
    EXPECT_EQ(CountRows(Goods(), "TempGoods"), 3);

    boxes.QueueAnswer(BoxAnswer::Yes);
    Click(page->finishInitialisationButton);
    EXPECT_FALSE(Initialising());
    EXPECT_EQ(GoodsIds(), (Strings{"100001", "100002", "100003"}));
}

}  // namespace
}  // namespace pos
