// Goods maintenance on a small goods file: add with its checks, search,
// browse, change and delete.
#include "backoffice/goods_maintenance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <variant>

#include "backoffice/back_office_rows.h"
#include "support/station_folder_fixture.h"

namespace pos {
namespace {

using test::ColumnTexts;
using test::CountRows;
using Strings = std::vector<std::string>;

const DateTime kToday = DateTime::FromCivil(2026, 3, 31, 15, 20, 5);

class GoodsMaintenanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // GoodsFields are given in this order: name, goods number, main barcode, first and second
        // extra barcode, unit, purchase price, selling price. A failed ASSERT here ends SetUp, so
        // the test body does not run on a half-seeded file.
        ASSERT_EQ(file.Add({"可口可乐", "A12", "6901", "", "", "瓶", "1.8", "2.5"}, kToday),
                  AddOutcome::Added);
        // B7 gets X1 and X2 through Add, and X3 is inserted below with SQL, so B7 is the one item
        // with more extra barcodes than Add can set.
        ASSERT_EQ(file.Add({"雪碧", "B7", "6917", "X1", "X2", "瓶", "1.75", "2.5"}, kToday),
                  AddOutcome::Added);
        // C3's name contains "12", which the search cases match by name. Its empty main barcode
        // keeps it out of the "69" search.
        ASSERT_EQ(file.Add({"矿泉水 12瓶装", "C3", "", "", "", "箱", "9", "15.8"}, kToday),
                  AddOutcome::Added);
        // D4 owns Y1, the barcode that the duplicate cases borrow from another item.
        ASSERT_EQ(file.Add({"牙膏", "D4", "6940", "Y1", "", "支", "8.5", "12.9"}, kToday),
                  AddOutcome::Added);
        // A third extra barcode, as the goods file may hold from elsewhere.
        test::ExecSql(Goods(),
                      "insert into GoodsIDList (GoodsBarID, GoodsID, Type, Optime) "
                      "values ('X3', 'B7', 0, '2025-01-01 00:00:00')");
    }
    data::Connection& Goods() { return folder.Goods(); }
    // Goods numbers of every Goods row, sorted, so a refused add or change can be checked against
    // a snapshot taken before it.
    Strings GoodsIds() {
        return ColumnTexts(Goods(), "select * from Goods order by GoodsID", "GoodsID");
    }
    // Extra barcodes held in GoodsIDList for one goods number, sorted so that comparisons do not
    // depend on insert order.
    Strings BarcodesOf(const std::string& goodsId) {
        return ColumnTexts(
            Goods(),
            "select * from GoodsIDList where GoodsID='" + goodsId + "' order by GoodsBarID",
            "GoodsBarID");
    }
    // True only when the search finds exactly one row. Search's own result alone would also accept
    // several matches.
    bool FindOnly(const std::string& text) {
        return file.Search(text) && file.Results().RecordCount() == 1;
    }

    // Declared before file because members are built in declaration order, and GoodsMaintenance
    // needs the folder's goods connection to exist.
    test::StationFolder folder;
    GoodsMaintenance file{folder.Goods()};
};

TEST_F(GoodsMaintenanceTest, AddStoresTheGoodsRowAndItsBarcodes) {
    GoodsFields added{"香皂", "E5", "", "Z1", "Z2", "块", "2.6", "3.90"};
    ASSERT_EQ(file.Add(added, kToday), AddOutcome::Added);

    data::Query q(Goods());
    q.SetSql("select * from Goods where GoodsID='E5'");
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("GdsName").AsText(), "香皂");
    EXPECT_TRUE(std::holds_alternative<std::string>(q.FieldByName("Code").Raw()))
        << "an empty main barcode is stored as the empty text";
    EXPECT_EQ(q.FieldByName("Unit").AsText(), "块");
    // The text "3.90" compares equal to 3.9 as money, so the stored price is a number, not the
    // typed text.
    EXPECT_EQ(q.FieldByName("Price").AsMoney(), ToMoney("2.6"));
    EXPECT_EQ(q.FieldByName("Price1").AsMoney(), ToMoney("3.9"));

    q.SetSql("select * from GoodsIDList where GoodsID='E5' order by GoodsBarID");
    q.Open();
    // Only Z1 and Z2 are listed: the empty main barcode adds no row here.
    ASSERT_EQ(q.RecordCount(), 2);
    for (q.First(); !q.Eof(); q.Next()) {
        EXPECT_EQ(q.FieldByName("Type").AsInteger(), 0);
        // Optime holds kToday's date at midnight; the time of day is dropped.
        EXPECT_EQ(q.FieldByName("Optime").AsDateTime(), DateTime::FromCivil(2026, 3, 31));
    }
    EXPECT_EQ(BarcodesOf("E5"), (Strings{"Z1", "Z2"}));
}

TEST_F(GoodsMaintenanceTest, AddRefusesInTheStatedOrderAndStoresNothing) {
    struct Case {
        const char* what;
        GoodsFields fields;
        AddOutcome outcome;
    };
    // Each case stops at the first check it fails, and the cases show the order: missing name,
    // number, unit or selling price; barcode 1 in use; barcode 2 in use, including barcode 2 equal
    // to barcode 1; number in use, with any letter case; then prices that do not parse, which fail
    // only when saving. For example, "barcode 1 in use" also reuses A12 and X1, yet gives
    // Barcode1Exists. An empty purchase price is not a missing field.
    const Case cases[] = {
        {"no name", {"", "E5", "", "", "", "块", "1", "2"}, AddOutcome::MissingField},
        {"no number", {"香皂", "", "", "", "", "块", "1", "2"}, AddOutcome::MissingField},
        {"no unit", {"香皂", "E5", "", "", "", "", "1", "2"}, AddOutcome::MissingField},
        {"no selling price", {"香皂", "E5", "", "", "", "块", "1", ""}, AddOutcome::MissingField},
        // Missing fields come before any duplicate.
        {"no unit, used number",
         {"香皂", "A12", "", "X1", "", "", "1", "2"},
         AddOutcome::MissingField},
        {"barcode 1 in use",
         {"香皂", "A12", "", "X3", "X1", "块", "1", "2"},
         AddOutcome::Barcode1Exists},
        {"barcode 2 in use",
         {"香皂", "A12", "", "Z9", "Y1", "块", "1", "2"},
         AddOutcome::Barcode2Exists},
        {"barcode 2 twice",
         {"香皂", "E5", "", "Z9", "Z9", "块", "1", "2"},
         AddOutcome::Barcode2Exists},
        {"number in use", {"香皂", "A12", "", "Z9", "", "块", "1", "2"}, AddOutcome::GoodsIdExists},
        {"number in use, other case",
         {"香皂", "a12", "", "", "", "块", "1", "2"},
         AddOutcome::GoodsIdExists},
        {"purchase price letters",
         {"香皂", "E5", "", "Z9", "", "块", "abc", "2"},
         AddOutcome::SaveFailed},
        {"purchase price empty",
         {"香皂", "E5", "", "Z9", "", "块", "", "2"},
         AddOutcome::SaveFailed},
        {"selling price letters",
         {"香皂", "E5", "", "Z9", "", "块", "1", "二元"},
         AddOutcome::SaveFailed},
    };
    // Snapshot taken once. Every refused case must leave both tables exactly as they are here, so
    // any partial write is caught.
    const Strings goods = GoodsIds();
    const int barcodes = CountRows(Goods(), "GoodsIDList");
    for (const Case& c : cases) {
        EXPECT_EQ(file.Add(c.fields, kToday), c.outcome) << c.what;
        EXPECT_EQ(GoodsIds(), goods) << c.what;
        EXPECT_EQ(CountRows(Goods(), "GoodsIDList"), barcodes) << c.what;
    }
}

TEST_F(GoodsMaintenanceTest, AFailedBarcodeWriteTakesTheGoodsRowWithIt) {
    // The trigger fails only the insert of Z2. The expectations require that no E5 goods row and
    // no E5 barcode, Z1 included, survive the failed Add.
    test::ExecSql(Goods(),
                  "create trigger fail_z2 before insert on GoodsIDList when new.GoodsBarID='Z2' "
                  "begin select raise(abort, 'disk full'); end");
    EXPECT_EQ(file.Add({"香皂", "E5", "", "Z1", "Z2", "块", "2.6", "3.9"}, kToday),
              AddOutcome::SaveFailed);
    EXPECT_EQ(GoodsIds(), (Strings{"A12", "B7", "C3", "D4"}));
    EXPECT_TRUE(BarcodesOf("E5").empty());
}

TEST_F(GoodsMaintenanceTest, ANameGbkCannotHoldIsStoredWhole) {
    // The name mixes characters that GBK cannot encode. It must read back unchanged and still be
    // found by one of those characters.
    const std::string name = "𠮷野家 咖喱饭 🍛 Ωmega";
    ASSERT_EQ(file.Add({name, "E5", "", "", "", "份", "10", "18"}, kToday), AddOutcome::Added);
    ASSERT_TRUE(FindOnly("E5"));
    EXPECT_EQ(file.CurrentItem().name, name);
    ASSERT_TRUE(FindOnly("🍛"));
}

TEST_F(GoodsMaintenanceTest, SearchLooksInNumberMainBarcodeAndNameOnly) {
    struct Case {
        const char* text;
        Strings found;
    };
    // "12" matches A12 by its number and C3 by its name. "69" matches A12, B7 and D4 through main
    // barcodes containing it. "b7" finds B7 whatever the letter case. An empty text matches every
    // item, and Search then returns true.
    const Case cases[] = {
        {"12", {"A12", "C3"}},  // a number, a name
        {"69", {"A12", "B7", "D4"}},
        {"b7", {"B7"}},
        {"X1", {}},  // extra barcodes are not searched
        {"", {"A12", "B7", "C3", "D4"}},
    };
    for (const Case& c : cases) {
        // Result order is not asserted, so every row is read and the numbers are sorted before
        // comparing.
        bool any = file.Search(c.text);
        EXPECT_EQ(any, !c.found.empty()) << c.text;
        Strings found;
        for (int r = 0; r < file.Results().RecordCount(); ++r)
            found.push_back(file.Results().FieldOfRow(r, "GoodsID").AsText());
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, c.found) << c.text;
    }
}

TEST_F(GoodsMaintenanceTest, TheItemShownHasItsFirstTwoBarcodesAndPlainPrices) {
    ASSERT_TRUE(FindOnly("B7"));
    GoodsFields shown = file.CurrentItem();
    EXPECT_EQ(shown.name, "雪碧");
    EXPECT_EQ(shown.code, "6917");
    EXPECT_EQ(shown.unit, "瓶");
    // Prices come back as plain texts, "1.75" and "2.5", with no padding to two decimals.
    EXPECT_EQ(shown.price, "1.75");
    EXPECT_EQ(shown.price1, "2.5");
    // B7 has three extra barcodes, but the item carries only the first two in text order.
    EXPECT_EQ((Strings{shown.barcode1, shown.barcode2}), (Strings{"X1", "X2"}));

    ASSERT_TRUE(FindOnly("C3"));
    shown = file.CurrentItem();
    // An item without barcodes shows empty texts, and C3's price shows as "9" with no decimals.
    EXPECT_EQ((Strings{shown.code, shown.barcode1, shown.barcode2}), (Strings{"", "", ""}));
    EXPECT_EQ(shown.price, "9");
}

TEST_F(GoodsMaintenanceTest, BrowsingStopsAtBothEnds) {
    // Before any search, both Next and Previous return false.
    EXPECT_FALSE(file.Next()) << "no search yet";
    EXPECT_FALSE(file.Previous());
    ASSERT_TRUE(file.Search(""));
    // Records whatever order browsing gives. Only the set of numbers is checked against the seed,
    // after sorting.
    Strings forward{file.CurrentItem().goodsId};
    while (file.Next())
        forward.push_back(file.CurrentItem().goodsId);
    // At the last row Next keeps returning false, and the current item does not move.
    EXPECT_FALSE(file.Next());
    EXPECT_EQ(file.CurrentItem().goodsId, forward.back()) << "the last stays shown";
    Strings backward{file.CurrentItem().goodsId};
    while (file.Previous())
        backward.push_back(file.CurrentItem().goodsId);
    std::reverse(backward.begin(), backward.end());
    // Walking back from the last row visits the same rows in reverse and ends at the first.
    EXPECT_EQ(backward, forward);
    std::sort(forward.begin(), forward.end());
    EXPECT_EQ(forward, (Strings{"A12", "B7", "C3", "D4"}));
}

TEST_F(GoodsMaintenanceTest, ChangeRewritesTheItemAndKeepsOnlyTheBarcodesShown) {
    // With no search done there is no current result, so Change returns NoResults.
    EXPECT_EQ(file.Change({"雪碧 新装", "B7", "6913", "X1", "", "罐", "1.9", "2.8"}, kToday),
              ChangeOutcome::NoResults)
        << "nothing found, nothing to change";
    ASSERT_TRUE(FindOnly("B7"));
    GoodsFields shown = file.CurrentItem();
    shown.name = "雪碧 新装";
    shown.code = "6913";
    // X2 becomes X9. X3, which was not shown, is dropped because Change keeps only the two
    // barcodes on the item.
    shown.barcode2 = "X9";
    shown.price1 = "2.8";
    ASSERT_EQ(file.Change(shown, kToday), ChangeOutcome::Changed);
    ASSERT_TRUE(FindOnly("B7"));
    GoodsFields stored = file.CurrentItem();
    // The whole item, including name, main barcode and prices, reads back equal to what was
    // passed.
    EXPECT_EQ(stored, shown);
    EXPECT_EQ(BarcodesOf("B7"), (Strings{"X1", "X9"})) << "the third barcode is gone";
}

TEST_F(GoodsMaintenanceTest, ChangeOfANumberNotInTheFileChangesNothing) {
    ASSERT_TRUE(FindOnly("B7"));
    GoodsFields shown = file.CurrentItem();
    // A number that is not in the file gives GoodsIdMissing. B7 is not renamed, no B8 is created,
    // and B7's barcodes stay.
    shown.goodsId = "B8";
    EXPECT_EQ(file.Change(shown, kToday), ChangeOutcome::GoodsIdMissing);
    EXPECT_EQ(GoodsIds(), (Strings{"A12", "B7", "C3", "D4"}));
    EXPECT_EQ(BarcodesOf("B7"), (Strings{"X1", "X2", "X3"}));
}

TEST_F(GoodsMaintenanceTest, ABarcodeOfAnotherItemUndoesTheWholeChange) {
    ASSERT_TRUE(FindOnly("B7"));
    const GoodsFields before = file.CurrentItem();
    struct Case {
        const char* barcode1;
        const char* barcode2;
    };
    // In the first case the change re-adds B7's own X2 and then meets D4's Y1, so the writes
    // already made must be undone. The second case fails at once on Y1. The third case repeats one
    // new barcode.
    const Case cases[] = {
        {"X2", "Y1"},  // its own first, then D4's: the first is already re-added
        {"Y1", "X1"},  // D4's first
        {"X7", "X7"},  // one new barcode twice
    };
    for (const Case& c : cases) {
        // Each case starts from the original item, which the previous case's failed change must
        // have left intact.
        GoodsFields shown = before;
        shown.name = "雪碧 新装";
        shown.barcode1 = c.barcode1;
        shown.barcode2 = c.barcode2;
        EXPECT_EQ(file.Change(shown, kToday), ChangeOutcome::BarcodeExists) << c.barcode1;
        EXPECT_EQ(BarcodesOf("B7"), (Strings{"X1", "X2", "X3"})) << c.barcode1;
        EXPECT_EQ(BarcodesOf("D4"), (Strings{"Y1"}));
        ASSERT_TRUE(FindOnly("B7"));
        EXPECT_EQ(file.CurrentItem(), before) << c.barcode1;
    }
}

TEST_F(GoodsMaintenanceTest, ChangeWithAPriceThatIsNoNumberStoresNothing) {
    ASSERT_TRUE(FindOnly("B7"));
    // An empty or non-numeric purchase price makes Change throw ConversionError, whereas Add
    // reports SaveFailed. The new name sent with it must not be stored, and B7 keeps all three
    // barcodes.
    for (const char* price : {"", "abc"}) {
        GoodsFields shown = file.CurrentItem();
        shown.name = "改过";
        shown.price = price;
        EXPECT_THROW(file.Change(shown, kToday), ConversionError) << price;
        ASSERT_TRUE(FindOnly("B7"));
        EXPECT_EQ(file.CurrentItem().name, "雪碧");
        EXPECT_EQ(BarcodesOf("B7"), (Strings{"X1", "X2", "X3"}));
    }
}

TEST_F(GoodsMaintenanceTest, DeleteRemovesTheCurrentItemAndAllItsBarcodesOnly) {
    // Before any search there is no current item, so DeleteCurrent returns false.
    EXPECT_FALSE(file.DeleteCurrent()) << "nothing found, nothing to delete";
    ASSERT_TRUE(file.Search("69"));
    // Walks the "69" results to B7, whose position among them is not fixed.
    while (file.CurrentItem().goodsId != "B7")
        ASSERT_TRUE(file.Next());
    ASSERT_TRUE(file.DeleteCurrent());
    EXPECT_EQ(GoodsIds(), (Strings{"A12", "C3", "D4"}));
    EXPECT_TRUE(BarcodesOf("B7").empty());
    // Only the deleted item's barcodes go; D4's Y1 stays.
    EXPECT_EQ(BarcodesOf("D4"), (Strings{"Y1"}));
    // The results lose the deleted row, so two of the three rows the search found remain.
    EXPECT_EQ(file.Results().RecordCount(), 2);
}

}  // namespace
}  // namespace pos
