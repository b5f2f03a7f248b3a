// The goods initialisation driven through the "商品录入" page on the demo
// goods: start, scan, finish with or without replacing the goods file, and
// what a failure or a stop leaves.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <optional>
#include <string>

#include "backoffice/ui/goods_page.h"
#include "backoffice/ui/goods_page_fixture.h"
#include "data/query.h"

namespace pos::test {
namespace {

class GoodsInitialisationPageTest : public GoodsPageTest {
protected:
    // Starts an initialisation and scans three items: 100001 by its goods id, 100002 by its
    // barcode, and 100003 by its id. After a scan, the id copied shows in goodsIdField and the
    // search field is emptied for the next scan. No box may appear.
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
    // Returns every row of a table as the text of each field followed by "|", sorted so that
    // comparisons ignore row order. For example, a row with fields 100001 and 可乐 becomes
    // "100001|可乐|".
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

// Answering Yes replaces the goods file with the scan. Goods then holds only the three scanned
// ids, GoodsIDList holds three rows, and both temporary tables are dropped.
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
    // The WhileShown callback runs while the replace question is up and reads UTemp and the goods
    // file at that moment. The optional stays empty if UTemp has no row, so a missing row fails as
    // well as UseTemp being true.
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
    // UseTemp must still be false and TempGoods must still exist while the question is up. Only
    // after Yes does the initialisation end.
    EXPECT_EQ(finishedWhileAsked, std::optional<bool>(false))
        << "a stop while the question is up would drop the scan";
    EXPECT_TRUE(scanKeptWhileAsked);
    EXPECT_FALSE(Initialising());
    EXPECT_EQ(GoodsIds(), (Strings{"100001", "100002", "100003"}));
}

TEST_F(GoodsInitialisationPageTest, FinishNoLeavesTheGoodsFileAsItWas) {
    // Both tables are captured row for row so that a No can be shown to leave them exactly as they
    // were, while still dropping the temporary tables and ending the initialisation.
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
    // After the finish, Enter searches again. "100004" opens the search window, and the script
    // rejects it.
    script.Then("GoodsSearchWindow",
                [](QWidget* w) { static_cast<GoodsSearchWindow*>(w)->reject(); });
    Enter("100004");
}

TEST_F(GoodsInitialisationPageTest, ScanningTellsWhatItCannotCopy) {
    Click(page->startInitialisationButton);
    // Three boxes could be expected, but only two are shown: the extra barcode is refused and the
    // second 100005 is a duplicate. The scale label is accepted and copies 9900005, so TempGoods
    // ends with 100005 and 9900005.
    Enter("6909876000074");  // an extra barcode: not looked up
    Enter("100005");
    Enter("9900005123456");  // scale label of 9900005
    Enter("100005");
    EXPECT_EQ(BoxTexts(), (Strings{"错误: 找不到此商品,请增加此商品后，在扫描进去!",
                                   "重复: 已存在此商品编号！"}));
    EXPECT_EQ(boxes.Shown()[0].icon, BoxIcon::Error);
    // goodsIdField keeps the id of the last item copied, even after the refused duplicate.
    EXPECT_EQ(page->goodsIdField->text(), "100005");
    EXPECT_EQ(ColumnTexts(Goods(), "select * from TempGoods order by GoodsID", "GoodsID"),
              (Strings{"100005", "9900005"}));
}

TEST_F(GoodsInitialisationPageTest, AnUnknownScanKeepsTheScannedText) {
    Click(page->startInitialisationButton);
    // An unknown scan leaves its text in the field so it can be corrected.
    Enter("123456789");
    EXPECT_EQ(page->searchField->text(), "123456789");
}

TEST_F(GoodsInitialisationPageTest, QuittingMidwayContinuesTheSameInitialisation) {
    Click(page->startInitialisationButton);
    Enter("100001");
    // NewPage builds a fresh page over the same folder, and it still reads as initialising.
    // TempGoods kept 100001, so scanning it again is a duplicate. After Yes, Goods holds 100001
    // and 100002, and GoodsIDList holds three rows.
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
    // query_only makes every write to the goods file fail during the click. It is turned off right
    // after so that the later steps can write.
    test::ExecSql(Goods(), "pragma query_only=1");  // the goods file cannot be written
    Click(page->startInitialisationButton);
    test::ExecSql(Goods(), "pragma query_only=0");
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].caption, "错误");
    // The failed start shows one error box and leaves both the page and a new page not
    // initialising. A normal start then works, and the finish adds the replace question as the
    // second box.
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
    // With UseTemp 0 but no temporary tables, a new page reads as initialising. Finishing asks the
    // replace question and then shows kNoScanToReplaceWith under the same caption, leaving Goods
    // unchanged.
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
    // These two releases come without a press in the field, so neither may scan; the box count
    // stays at the one from the unknown scan.
    QTest::keyRelease(page->searchField, Qt::Key_Return);
    QTest::keyRelease(page->searchField, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(boxes.Shown().size(), 1u);

    Enter("100001");
    Enter("100001");  // "已存在此商品编号！", and the field is emptied
    ASSERT_EQ(boxes.Shown().size(), 2u);
    QTest::keyRelease(page->searchField, Qt::Key_Return);
    // An Enter on an empty field scans nothing, so no box is added and TempGoods keeps only
    // 100001.
    Enter("");
    EXPECT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(ColumnTexts(Goods(), "select * from TempGoods order by GoodsID", "GoodsID"),
              (Strings{"100001"}));
}

// An SQLite authorizer callback that denies any insert into GoodsIDList, comparing the case-folded
// table name, and allows everything else. The table argument can be null for some actions, so it
// is checked before folding.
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

    // The second box is the error. The initialisation stays under way, Goods and GoodsIDList are
    // unchanged, and TempGoods keeps its three scanned rows, so a second Yes finishes with the
    // scan.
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
}  // namespace pos::test
