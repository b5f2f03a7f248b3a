/*
 * Tests GoodsQuery's two-step lookup. The first Enter searches goods by name or id with the box
 * text as a LIKE pattern, capped at 100 rows, and writes the current row's id into the box. A
 * second Enter with the box left as is takes that row. The arrows move through the list, and any
 * edit makes the next Enter search again. The helpers write and read the Goods and GoodsIDList
 * tables directly, so the expected results do not come from GoodsQuery's own statements.
 */
#include "sale/goods_query.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "data/database_error.h"
#include "data/query.h"
#include "demo_data.h"
#include "support/station_folder_fixture.h"

namespace pos {
namespace {

using test::StationFolder;

// Keeps the listed order, so comparisons check order as well as membership.
std::vector<std::string> ListedIds(const GoodsQuery& q) {
    std::vector<std::string> ids;
    for (const auto& row : q.Rows())
        ids.push_back(row.goodsId);
    return ids;
}

// Opens Goods through a one-row select only so Append has the table to add to. Every goods added
// this way costs 3.2, and its code is empty unless given.
void AddGoods(data::Connection& goods, const std::string& id, const std::string& name,
              const std::string& code = "") {
    data::Query q(goods);
    q.SetSql("select top 1 * from Goods");
    q.Open();
    q.Append();
    q.SetField("GoodsID", id);
    q.SetField("Code", code);
    q.SetField("GdsName", name);
    q.SetField("Price1", "3.2");
    q.Post();
}

// Links an extra barcode to a goods id with Type 0. The id need not exist in Goods, which the test
// with the missing goods relies on.
void AddBarcode(data::Connection& goods, const std::string& barcode, const std::string& id) {
    data::Query q(goods);
    q.SetSql("select top 1 * from GoodsIDList");
    q.Open();
    q.Append();
    q.SetField("GoodsBarID", barcode);
    q.SetField("GoodsID", id);
    q.SetField("Type", 0);
    q.Post();
}

// The demo goods in stored order, read without the window's statements.
struct StoredGoods {
    std::string id, code, name;
};
// Has no ORDER BY. The tests that compare against it expect GoodsQuery to list in this same stored
// order.
std::vector<StoredGoods> AllGoods(data::Connection& goods) {
    data::Query q(goods);
    q.SetSql("select * from Goods");
    q.Open();
    std::vector<StoredGoods> all;
    for (; !q.Eof(); q.Next()) {
        all.push_back({q.FieldByName("GoodsID").AsText(), q.FieldByName("Code").AsText(),
                       q.FieldByName("GdsName").AsText()});
    }
    return all;
}

// Returns the first matching row's barcode. The callers assert it is not empty.
std::string ExtraBarcodeOf(data::Connection& goods, const std::string& id) {
    data::Query q(goods);
    q.SetSql("select * from GoodsIDList where GoodsID=:x");
    q.SetParam("x", id);
    q.Open();
    return q.FieldByName("GoodsBarID").AsText();
}

// query is declared after folder, so folder exists when query takes its goods connection. The
// folder built with true holds the demo goods these tests count on.
class GoodsQueryDemoTest : public ::testing::Test {
protected:
    StationFolder folder{true};
    GoodsQuery query{folder.Goods()};
};

// Before any Enter there is no open search, the current row is -1, and nothing is chosen.
TEST_F(GoodsQueryDemoTest, NothingIsListedBeforeTheFirstEnter) {
    EXPECT_FALSE(query.IsOpen());
    EXPECT_FALSE(query.HasRows());
    EXPECT_EQ(query.CurrentRow(), -1);
    EXPECT_EQ(query.ChosenGoodsId(), "");
}

// The expected ids are a plain substring match over the stored name and id. The first Enter
// returns false, because it searched and took nothing. The second returns true.
TEST_F(GoodsQueryDemoTest, FirstEnterListsNameOrIdMatchesAndTheSecondTakesTheFirst) {
    std::vector<std::string> expected;
    for (const auto& g : AllGoods(folder.Goods())) {
        if (g.name.find("奶") != std::string::npos || g.id.find("奶") != std::string::npos)
            expected.push_back(g.id);
    }
    ASSERT_EQ(expected.size(), 18u);  // 纯牛奶 and 酸奶 in nine sizes each

    std::string box = "奶";
    EXPECT_FALSE(query.EnterPressed(box));
    EXPECT_EQ(ListedIds(query), expected);
    EXPECT_EQ(query.Rows()[0].name, "纯牛奶 小装");
    EXPECT_EQ(query.Rows()[0].price.FormatYuan(), "￥3.20");
    // The box now holds the current row's id. Left unchanged, it makes the next Enter take that
    // row.
    EXPECT_EQ(box, expected[0]);
    EXPECT_EQ(query.CurrentRow(), 0);

    EXPECT_TRUE(query.EnterPressed(box));
    EXPECT_EQ(query.ChosenGoodsId(), expected[0]);
}

TEST_F(GoodsQueryDemoTest, AnExtraBarcodeFindsExactlyItsGoods) {
    // 100007 has one extra barcode; 100001 has three, each in a row of its own.
    for (const std::string id : {"100007", "100001"}) {
        SCOPED_TRACE(id);
        // The box starts as the barcode. After the search it holds the goods id.
        std::string box = ExtraBarcodeOf(folder.Goods(), id);
        ASSERT_FALSE(box.empty());
        EXPECT_FALSE(query.EnterPressed(box));
        EXPECT_EQ(ListedIds(query), std::vector<std::string>{id});
        EXPECT_EQ(box, id);
        EXPECT_TRUE(query.EnterPressed(box));
        EXPECT_EQ(query.ChosenGoodsId(), id);
    }
}

// The first demo goods' code does not contain its id, so a hit could only come from the code
// column. The search is open but empty, and the box is left as typed.
TEST_F(GoodsQueryDemoTest, TheGoodsOwnCodeColumnIsNotSearched) {
    auto all = AllGoods(folder.Goods());
    const StoredGoods& first = all.front();
    ASSERT_FALSE(first.code.empty());
    ASSERT_EQ(first.code.find(first.id), std::string::npos);
    std::string box = first.code;
    EXPECT_FALSE(query.EnterPressed(box));
    EXPECT_TRUE(query.IsOpen());
    EXPECT_FALSE(query.HasRows());
    EXPECT_EQ(box, first.code);  // as typed

    // A weighed article's code is its id, so the id column finds it.
    box = "9900001";
    EXPECT_FALSE(query.EnterPressed(box));
    EXPECT_EQ(ListedIds(query), std::vector<std::string>{"9900001"});
}

// Each MoveDown advances the current row and rewrites the box with that row's id, so Enter takes
// index 2.
TEST_F(GoodsQueryDemoTest, DownTwiceThenEnterTakesTheThirdRow) {
    std::string box = "奶";
    query.EnterPressed(box);
    query.MoveDown(box);
    query.MoveDown(box);
    EXPECT_EQ(query.CurrentRow(), 2);
    EXPECT_EQ(box, query.Rows()[2].goodsId);
    EXPECT_TRUE(query.EnterPressed(box));
    EXPECT_EQ(query.ChosenGoodsId(), query.Rows()[2].goodsId);
}

// On the two-row list, MoveUp at row 0 stays there but still replaces the typed text with the
// first id. The second MoveDown stops at row 1.
TEST_F(GoodsQueryDemoTest, ArrowsStopAtTheFirstAndTheLastRow) {
    std::string box = "奶 小装";  // 纯牛奶 小装 and 酸奶 小装
    query.EnterPressed(box);
    ASSERT_EQ(query.Rows().size(), 2u);
    const std::string first = query.Rows()[0].goodsId;
    const std::string last = query.Rows()[1].goodsId;

    box = "typed over";
    query.MoveUp(box);
    EXPECT_EQ(query.CurrentRow(), 0);
    EXPECT_EQ(box, first);  // the id is shown again
    query.MoveDown(box);
    query.MoveDown(box);
    EXPECT_EQ(query.CurrentRow(), 1);
    EXPECT_EQ(box, last);
    query.MoveUp(box);
    EXPECT_EQ(query.CurrentRow(), 0);
    EXPECT_EQ(box, first);
}

// Both before any search and after an empty one, the arrows leave the box and the current row
// untouched.
TEST_F(GoodsQueryDemoTest, ArrowsDoNothingWithoutListedRows) {
    std::string box = "无此商品";
    query.MoveDown(box);
    EXPECT_EQ(box, "无此商品");
    query.EnterPressed(box);
    query.MoveDown(box);
    query.MoveUp(box);
    EXPECT_EQ(box, "无此商品");
    EXPECT_EQ(query.CurrentRow(), -1);
}

TEST_F(GoodsQueryDemoTest, TypingAfterASearchMakesTheNextEnterSearchAgain) {
    std::string box = "奶";
    query.EnterPressed(box);
    ASSERT_EQ(query.Rows().size(), 18u);

    // The id of another listed row is typed: it is searched for, not taken.
    const std::string fourth = query.Rows()[3].goodsId;
    box = fourth;
    EXPECT_FALSE(query.EnterPressed(box));
    EXPECT_EQ(ListedIds(query), std::vector<std::string>{fourth});
    EXPECT_EQ(box, fourth);

    // A new search replaces the list. Nine rows match, and the box gets the first of them.
    box = "酸奶";
    EXPECT_FALSE(query.EnterPressed(box));
    EXPECT_EQ(query.Rows().size(), 9u);
    EXPECT_EQ(query.Rows()[0].name, "酸奶 小装");
    EXPECT_EQ(box, query.Rows()[0].goodsId);
}

struct WildcardCase {
    const char* label;
    const char* text;
    std::vector<std::string> ids;  // empty: only the count is checked
    std::size_t count;
};
// Lets gtest name a failing case by its typed text.
void PrintTo(const WildcardCase& c, std::ostream* os) {
    *os << c.text;
}

class GoodsQueryWildcardTest : public GoodsQueryDemoTest,
                               public ::testing::WithParamInterface<WildcardCase> {};

// The count is asserted before Rows()[0] is read, so an empty result stops the test instead of
// indexing past the end.
TEST_P(GoodsQueryWildcardTest, WildcardsReachThePatternUnchanged) {
    const WildcardCase& c = GetParam();
    std::string box = c.text;
    query.EnterPressed(box);
    if (!c.ids.empty()) {
        EXPECT_EQ(ListedIds(query), c.ids);
    }
    ASSERT_EQ(query.Rows().size(), c.count);
    EXPECT_EQ(box, query.Rows()[0].goodsId);
}

// With "1000_1" the underscore spans exactly one character, so it matches ten ids, 100001 through
// 100091. "%" and "_" alone both reach the 100-row cap.
INSTANTIATE_TEST_SUITE_P(
    Texts, GoodsQueryWildcardTest,
    ::testing::Values(WildcardCase{"PercentAloneListsEverythingUpToTheCap", "%", {}, 100},
                      WildcardCase{"UnderscoreAloneMatchesAnyCharacter", "_", {}, 100},
                      WildcardCase{"UnderscoreIsOneCharacter",
                                   "1000_1",
                                   {"100001", "100011", "100021", "100031", "100041", "100051",
                                    "100061", "100071", "100081", "100091"},
                                   10},
                      WildcardCase{"PercentInTheMiddle",
                                   "牛奶%装",
                                   {"100064", "100065", "100066", "100067", "100068", "100069"},
                                   6}),
    [](const auto& info) { return std::string(info.param.label); });

// An empty result is not kept. After ZZ1 is added, the unchanged box "ZZ" searches again on Enter
// and finds the new row.
TEST_F(GoodsQueryDemoTest, ASearchWithoutMatchesListsNothingAndTheNextEnterSearchesAgain) {
    std::string box = "ZZ";
    EXPECT_FALSE(query.EnterPressed(box));
    EXPECT_TRUE(query.IsOpen());
    EXPECT_FALSE(query.HasRows());
    EXPECT_TRUE(query.Rows().empty());
    EXPECT_EQ(box, "ZZ");
    EXPECT_EQ(query.ChosenGoodsId(), "");

    AddGoods(folder.Goods(), "ZZ1", "新到货");
    EXPECT_FALSE(query.EnterPressed(box));
    EXPECT_EQ(ListedIds(query), std::vector<std::string>{"ZZ1"});
    EXPECT_EQ(box, "ZZ1");
}

// Dropping GoodsIDList makes the search throw DatabaseError. Afterwards the earlier list is gone,
// the search is closed, and the box is untouched.
TEST_F(GoodsQueryDemoTest, ADatabaseErrorLeavesNothingToTakeAndTheBoxAsTyped) {
    std::string box = "奶";
    query.EnterPressed(box);
    ASSERT_TRUE(query.HasRows());

    data::Query drop(folder.Goods());
    drop.SetSql("drop table GoodsIDList");
    drop.Exec();

    box = "酸奶";
    EXPECT_THROW(query.EnterPressed(box), data::DatabaseError);
    EXPECT_EQ(box, "酸奶");
    EXPECT_FALSE(query.IsOpen());
    EXPECT_TRUE(query.Rows().empty());
    EXPECT_EQ(query.CurrentRow(), -1);
    EXPECT_EQ(query.ChosenGoodsId(), "");
    // Nothing is taken by the Enter that follows either: it searches (and fails) again.
    EXPECT_THROW(query.EnterPressed(box), data::DatabaseError);
}

// This folder starts without goods, and each test adds its own.
class GoodsQueryTest : public ::testing::Test {
protected:
    StationFolder folder;
    GoodsQuery query{folder.Goods()};
};

// GenerateGoods writes 150 rows. The empty box matches all of them, but only the first 100 are
// listed, in stored order.
TEST_F(GoodsQueryTest, EnterOnAnEmptyBoxListsTheFirstHundredGoods) {
    tools::GenerateGoods(folder.Goods(), 150);
    std::string box;
    EXPECT_FALSE(query.EnterPressed(box));
    ASSERT_EQ(query.Rows().size(), 100u);
    EXPECT_EQ(query.Rows().front().goodsId, "G0000001");
    EXPECT_EQ(query.Rows().back().goodsId, "G0000100");
    EXPECT_EQ(box, "G0000001");
    EXPECT_TRUE(query.EnterPressed(box));
    EXPECT_EQ(query.ChosenGoodsId(), "G0000001");
}

// With no goods, every Enter stays a search and returns false.
TEST_F(GoodsQueryTest, EnterOnAnEmptyBoxWithoutGoodsListsNothing) {
    std::string box;
    EXPECT_FALSE(query.EnterPressed(box));
    EXPECT_TRUE(query.IsOpen());
    EXPECT_FALSE(query.HasRows());
    EXPECT_EQ(box, "");
    EXPECT_FALSE(query.EnterPressed(box));
}

TEST_F(GoodsQueryTest, TheScannedGoodsIsOfferedWhenItsIdAlsoMatchesOthers) {
    // The barcode's goods id becomes the LIKE pattern: "A_1" also matches "AB1",
    // and a name equal to the id matches as well; both come first in the file.
    AddGoods(folder.Goods(), "AB1", "甲");
    AddGoods(folder.Goods(), "X9", "A_1");
    AddGoods(folder.Goods(), "A_1", "乙");
    AddBarcode(folder.Goods(), "6912345678901", "A_1");

    std::string box = "6912345678901";
    EXPECT_FALSE(query.EnterPressed(box));
    EXPECT_EQ(ListedIds(query), (std::vector<std::string>{"AB1", "X9", "A_1"}));
    EXPECT_EQ(box, "A_1");
    // The current row starts at the scanned goods, at index 2, not at the first listed row.
    EXPECT_EQ(query.CurrentRow(), 2);
    EXPECT_TRUE(query.EnterPressed(box));
    EXPECT_EQ(query.ChosenGoodsId(), "A_1");
}

// The barcode points at id 200, which has no goods. The box shows 200, nothing is listed, and the
// next Enter searches again.
TEST_F(GoodsQueryTest, ABarcodeOfAGoodsNoLongerInTheFileShowsItsIdAndListsNothing) {
    AddGoods(folder.Goods(), "100", "面包");
    AddBarcode(folder.Goods(), "6900000000001", "200");
    std::string box = "6900000000001";
    EXPECT_FALSE(query.EnterPressed(box));
    EXPECT_FALSE(query.HasRows());
    EXPECT_EQ(box, "200");
    EXPECT_FALSE(query.EnterPressed(box));  // searched again, still nothing to take
}

}  // namespace
}  // namespace pos
