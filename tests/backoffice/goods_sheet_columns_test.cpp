// The header row of a goods list, in the shop's words or the goods file's.
#include "backoffice/goods_sheet_columns.h"

#include <gtest/gtest.h>

namespace pos {
namespace {

// Columns match either the shop's Chinese header or the goods-file field name, ignoring letter
// case and surrounding spaces. Other header words, like those in the fourth case, are also
// accepted. Unknown columns are skipped, and code and price stay empty when absent. barcodes
// collects every extra-barcode column in header order.
TEST(GoodsHeader, FindsEachColumnByItsChineseOrEnglishName) {
    struct Case {
        std::vector<std::string> header;
        std::size_t goodsId, name, unit, price1;
        std::optional<std::size_t> code, price;
        std::vector<std::size_t> barcodes;
    } cases[] = {
        {{"商品编码", "条码", "品名规格", "单位", "进价", "售价", "条码1", "条码2"},
         0,
         2,
         3,
         5,
         1,
         4,
         {6, 7}},
        {{"GoodsID", "Code", "GdsName", "Unit", "Price", "Price1"}, 0, 2, 3, 5, 1, 4, {}},
        {{" price1 ", "GDSNAME", "goodsid", "UNIT"}, 2, 1, 3, 0, std::nullopt, std::nullopt, {}},
        {{"类别", "商品编号", "商品名称", "基本单位", "单价", "附加条码", "供应商", "Barcode7"},
         1,
         2,
         3,
         4,
         std::nullopt,
         std::nullopt,
         {5, 7}},
    };
    for (const Case& c : cases) {
        GoodsHeader h = ReadGoodsHeader(c.header);
        EXPECT_TRUE(h.problems.empty()) << h.problems.front();
        EXPECT_EQ(h.columns.goodsId, c.goodsId);
        EXPECT_EQ(h.columns.name, c.name);
        EXPECT_EQ(h.columns.unit, c.unit);
        EXPECT_EQ(h.columns.price1, c.price1);
        EXPECT_EQ(h.columns.code, c.code);
        EXPECT_EQ(h.columns.price, c.price);
        EXPECT_EQ(h.columns.barcodes, c.barcodes);
    }
}

TEST(GoodsHeader, AMissingOrDoubledColumnIsAProblemNamedInChinese) {
    struct Case {
        std::vector<std::string> header;
        std::vector<std::string> problems;
    } cases[] = {
        {{"商品编码", "品名规格", "单位"}, {"表头缺少“售价”列"}},
        {{"条码", "进价"},
         {"表头缺少“商品编码”列", "表头缺少“品名规格”列", "表头缺少“单位”列", "表头缺少“售价”列"}},
        {{"商品编码", "品名规格", "单位", "售价", "GoodsID"},
         {"“商品编码”列出现了两次（第 1 列和第 5 列）"}},
        {{},
         {"表头缺少“商品编码”列", "表头缺少“品名规格”列", "表头缺少“单位”列", "表头缺少“售价”列"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadGoodsHeader(c.header).problems, c.problems);
}

TEST(GoodsHeader, TheHeaderTheStationWritesReadsBack) {
    // Six fixed columns are followed by one numbered barcode column per count, and reading them
    // back places the barcode columns at indices 6 to 8.
    const std::vector<std::string> header = GoodsSheetHeader(3);
    EXPECT_EQ(header, (std::vector<std::string>{"商品编码", "条码", "品名规格", "单位", "进价",
                                                "售价", "条码1", "条码2", "条码3"}));
    GoodsHeader h = ReadGoodsHeader(header);
    EXPECT_TRUE(h.problems.empty());
    EXPECT_EQ(h.columns.barcodes, (std::vector<std::size_t>{6, 7, 8}));
}

}  // namespace
}  // namespace pos
