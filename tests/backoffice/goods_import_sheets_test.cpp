// Goods lists as the shops' programs write them: price lists of a few columns,
// number cells as Java writers store them, barcodes a spreadsheet or a data
// tool took for numbers, the shops' own column names, a title above the
// header, goods on a later sheet, formulas never computed, and GBK exports.
#include <gtest/gtest.h>

#include "backoffice/goods_import_fixture.h"
#include "common/gbk.h"
#include "sheets/workbook_maker.h"

namespace pos {
namespace {

namespace fs = std::filesystem;
using test::InlineRow;
using test::MakeWorkbook;

TEST_F(GoodsImportTest, APriceListChangesOnlyTheColumnsItHas) {
    // The usual price change: ids, names, units and prices, nothing else.
    Outcome outcome = Import(
        File("prices.csv", "商品编码,品名规格,单位,售价\r\nA001,可口可乐 330ml,瓶,3.50\r\n"));
    ASSERT_TRUE(outcome.written);
    EXPECT_EQ(GoodsRows(Goods()),
              (std::vector<std::string>{"Goods|A001|6900000000011|可口可乐 330ml|瓶|2|3.5",
                                        "Goods|A002|6900000000028|雪碧|瓶|2|3",
                                        "GoodsIDList|6800000000029|A002|0|2026-01-05"}));

    // The main barcode stays with its article, so no other row may take it.
    outcome = Import(File("taken.csv",
                          "商品编码,品名规格,单位,售价,条码1\r\n"
                          "A001,可口可乐,瓶,3,\r\nB001,苹果,斤,5,6900000000011\r\n"));
    EXPECT_FALSE(outcome.written);
    EXPECT_EQ(outcome.said,
              std::vector<std::string>{"第 3 行：条码“6900000000011”已是商品“A001”的条码"});

    // An empty cell of a column the file has still clears it.
    outcome = Import(
        File("cleared.csv", "商品编码,条码,品名规格,单位,进价,售价\r\nA001,,可口可乐,瓶,,3\r\n"));
    ASSERT_TRUE(outcome.written);
    EXPECT_EQ(GoodsRows(Goods())[0], "Goods|A001||可口可乐|瓶|0|3");
}

// Java writers store every number as a double's text: 6901234567890 as
// "6.90123456789E12", 100 as "100.0"; text cells go into shared strings.
TEST_F(GoodsImportTest, NumberCellsOfAJavaWrittenWorkbookAreTheirNumbers) {
    const std::string strings =
        "<si><t>商品编码</t></si><si><t>条码</t></si><si><t>品名规格</t></si>"
        "<si><t>单位</t></si><si><t>进价</t></si><si><t>售价</t></si><si><t>条码1</t></si>"
        "<si><t>奶糖</t></si><si><t>袋</t></si>";
    std::string rows = "<row r=\"1\">";
    for (int c = 0; c < 7; ++c)
        rows += "<c r=\"" + std::string(1, static_cast<char>('A' + c)) + "1\" t=\"s\"><v>" +
                std::to_string(c) + "</v></c>";
    rows +=
        "</row><row r=\"2\"><c r=\"A2\" t=\"n\"><v>100.0</v></c>"
        "<c r=\"B2\" t=\"n\"><v>6.90123456789E12</v></c><c r=\"C2\" t=\"s\"><v>7</v></c>"
        "<c r=\"D2\" t=\"s\"><v>8</v></c><c r=\"E2\"><v>1.8</v></c><c r=\"F2\"><v>2.5</v></c>"
        "<c r=\"G2\"><v>6.901234567891E12</v></c></row>";
    Outcome outcome = Import(File("poi.xlsx", MakeWorkbook({{"Sheet0", rows}}, strings)));
    ASSERT_TRUE(outcome.written) << (outcome.said.empty() ? "" : outcome.said[0]);
    EXPECT_EQ(GoodsRows(Goods())[2], "Goods|100|6901234567890|奶糖|袋|1.8|2.5");
    EXPECT_EQ(GoodsRows(Goods())[3], "GoodsIDList|6901234567891|100|0|2026-12-13");
}

// A barcode column with gaps comes out of a data tool as floats; a General
// column of a spreadsheet saved as CSV holds scientific notation.
TEST_F(GoodsImportTest, BarcodesASpreadsheetTookForNumbers) {
    const std::string header = "商品编码,条码,品名规格,单位,售价,条码1\r\n";
    const std::string lost =
        "条码被电子表格改成了科学计数法（6.90123E+12），原来的数字已经丢失；"
        "请把该列设为文本后重新导出";
    struct Case {
        const char* what;
        std::string rows;
        std::vector<std::string> said;  // empty: imported
        std::vector<std::string> goods;
    } cases[] = {
        {"whole numbers with a .0 tail are their digits",
         "B001,6954767412345.0,奶糖,袋,2,6954767412346.00\r\nB002,,饼干,袋,3,\r\n",
         {},
         {"Goods|B001|6954767412345|奶糖|袋|0|2", "Goods|B002||饼干|袋|0|3",
          "GoodsIDList|6954767412346|B001|0|2026-12-13"}},
        {"scientific notation is refused, row by row",
         "B001,6.90123E+12,奶糖,袋,2,\r\nB002,6954767412345,饼干,袋,3,6.90123E+12\r\n",
         {"第 2 行：" + lost, "第 3 行：" + lost},
         {}},
        {"two barcodes of a row that read alike are the lost digits first",
         "B001,6.90123E+12,奶糖,袋,2,6.90123E+12\r\n",
         {"第 2 行：" + lost},
         {}},
        {"letters and digits, and a fraction, are codes as they are",
         "B001,12E45,奶糖,袋,2,6901.5\r\n",
         {},
         {"Goods|B001|12E45|奶糖|袋|0|2", "GoodsIDList|6901.5|B001|0|2026-12-13"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::StationFolder empty;
        GoodsImportCheck check =
            CheckGoodsImport(sheets::ReadSheetFile(File("codes.csv", header + c.rows)),
                             empty.Goods(), GoodsImportMode::AddOrUpdate);
        EXPECT_EQ(check.ProblemLines(), c.said);
        if (!c.said.empty())
            continue;
        ApplyGoodsImport(check, empty.Goods(), GoodsImportMode::AddOrUpdate, kToday);
        EXPECT_EQ(GoodsRows(empty.Goods()), c.goods);
    }
}

TEST_F(GoodsImportTest, TheShopsColumnNamesAreTakenAndTheRestNamedBeforeWriting) {
    Outcome outcome = Import(File("list.csv",
                                  "商品编码,商品条码,商品名称,规格,单位,零售价,进货价,会员价\r\n"
                                  "B001,6901234567890,奶糖,500g,袋,5.5,3.2,5\r\n"));
    ASSERT_TRUE(outcome.written);
    EXPECT_EQ(outcome.unused, "未使用的列：规格、会员价");
    EXPECT_EQ(GoodsRows(Goods())[2], "Goods|B001|6901234567890|奶糖|袋|3.2|5.5");

    // A 附加条码 heading merged over three columns, and data under no heading.
    const std::string rows =
        InlineRow(
            1, {"商品编码", "条形码", "名称", "单位", "销售价", "附加条码", "", "", "", "备注"}) +
        InlineRow(2, {"B002", "6901", "饼干", "袋", "3", "6811", "6812", "6813", "", "新品"}) +
        InlineRow(3, {"B003", "6902", "面包", "个", "4", "", "", "", "散装", ""});
    outcome =
        Import(File("merged.xlsx", MakeWorkbook({{"商品", rows, "<mergeCell ref=\"F1:H1\"/>"}})));
    ASSERT_TRUE(outcome.written) << (outcome.said.empty() ? "" : outcome.said[0]);
    EXPECT_EQ(outcome.unused, "未使用的列：备注、第 9 列（没有列名）");
    const std::vector<std::string> got = GoodsRows(Goods());
    EXPECT_EQ(std::vector<std::string>(got.end() - 3, got.end()),
              (std::vector<std::string>{"GoodsIDList|6811|B002|0|2026-12-13",
                                        "GoodsIDList|6812|B002|0|2026-12-13",
                                        "GoodsIDList|6813|B002|0|2026-12-13"}));
}

TEST_F(GoodsImportTest, TheHeaderIsFoundBelowATitleAndOnTheSheetChosen) {
    Outcome outcome = Import(File("titled.csv",
                                  "2026 年 12 月价格表,,,\r\n,,,\r\n"
                                  "商品编码,品名规格,单位,售价\r\nB001,奶糖,袋,5\r\n"));
    ASSERT_TRUE(outcome.written) << (outcome.said.empty() ? "" : outcome.said[0]);
    EXPECT_EQ(outcome.result.added, 1);

    const fs::path book =
        File("book.xlsx",
             MakeWorkbook({{"说明", InlineRow(1, {"本表由总部下发"}) + InlineRow(2, {"价格含税"})},
                           {"商品", InlineRow(1, {"商品编码", "品名规格", "单位", "售价"}) +
                                        InlineRow(2, {"B002", "饼干", "袋", "3"})}}));
    outcome = Import(book);
    EXPECT_FALSE(outcome.written);
    ASSERT_FALSE(outcome.said.empty());
    EXPECT_EQ(outcome.said[0], "工作表“说明”第 1 行（表头）：表头缺少“商品编码”列");
    EXPECT_EQ(sheets::ReadSheetFile(book).sheetNames, (std::vector<std::string>{"说明", "商品"}));
    outcome = Import(book, GoodsImportMode::AddOrUpdate, false, "商品");
    ASSERT_TRUE(outcome.written) << (outcome.said.empty() ? "" : outcome.said[0]);
    EXPECT_EQ(GoodsRows(Goods())[3], "Goods|B002||饼干|袋|0|3");
}

// Writers that leave computing to the spreadsheet store a formula with no
// result; read as an empty cell it would say the price is missing.
TEST_F(GoodsImportTest, AFormulaWithoutAStoredResultIsSaidToBeOne) {
    const std::string rows =
        InlineRow(1, {"商品编码", "品名规格", "单位", "进价", "售价"}) +
        "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>B001</t></is></c>"
        "<c r=\"B2\" t=\"inlineStr\"><is><t>奶糖</t></is></c>"
        "<c r=\"C2\" t=\"inlineStr\"><is><t>袋</t></is></c><c r=\"D2\"><v>2</v></c>"
        "<c r=\"E2\"><f>D2*1.2</f></c></row>";
    Outcome outcome = Import(File("formula.xlsx", MakeWorkbook({{"Sheet1", rows}})));
    EXPECT_FALSE(outcome.written);
    EXPECT_EQ(outcome.said,
              std::vector<std::string>{"第 2 行：售价是一个公式，文件里没有保存它的计算结果；"
                                       "请在表格程序里打开这个文件，重新保存后再导入"});
}

TEST_F(GoodsImportTest, AGbkExportOfTextGbkLacksNamesTheArticleAndWritesNothing) {
    test::ExecSql(Goods(),
                  "insert into Goods (GoodsID, Code, GdsName, Unit, Price, Price1) values "
                  "('A003', '', '咖啡☕ 拿铁', '杯', 1, 2)");
    const fs::path file = folder.Dir() / "goods.csv";
    try {
        ExportGoods(Goods(), file, sheets::CsvEncoding::Gbk);
        ADD_FAILURE() << "exported";
    } catch (const sheets::SheetError& e) {
        const std::string said = e.what();
        EXPECT_NE(said.find("商品“A003”（咖啡☕ 拿铁）的品名规格里有 GBK 编码没有的字符“☕”"),
                  std::string::npos)
            << said;
    }
    EXPECT_FALSE(fs::exists(file));
    // UTF-8 holds it.
    EXPECT_EQ(ExportGoods(Goods(), file, sheets::CsvEncoding::Utf8), 3u);
}

}  // namespace
}  // namespace pos
