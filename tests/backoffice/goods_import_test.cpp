// Goods lists in and out of spreadsheets, on real station files: every row
// checked before anything is written, one transaction, and a round trip that
// gives the goods file back.
#include "backoffice/goods_import.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "backoffice/back_office_rows.h"
#include "backoffice/goods_export.h"
#include "backoffice/goods_import_fixture.h"
#include "common/gbk.h"
#include "data/bulk_statement.h"
#include "demo_data.h"
#include "sheets/sheet_file.h"
#include "support/station_folder_fixture.h"

namespace pos {
namespace {

namespace fs = std::filesystem;
using data::ColumnKind;

// Seven columns, the last an extra barcode, so every test row below needs seven fields and ends in
// "," when it has no extra barcode.
const std::string kHeader = "商品编码,条码,品名规格,单位,进价,售价,条码1\r\n";

// Each case imports one bad file into the fixture's goods. Its expected pieces must appear in what
// is said, in that order, and the goods rows must match the snapshot taken before the loop.
TEST_F(GoodsImportTest, ABadFileSaysWhichLinesAndWhyAndChangesNothing) {
    // A single field of ten million characters, far over the 255-character name limit. The case
    // only asks that row 2 be named, not how.
    const std::string bigField(10 * 1024 * 1024, 'x');
    struct Case {
        const char* what;
        std::string name;
        std::string bytes;
        std::vector<std::string> said;  // each must be in what is said, in order
    } cases[] = {
        {"an amount with a decimal comma",
         "comma.csv",
         kHeader + "B001,6901,苹果,斤,\"1,5\",2.00,\r\n",
         {"第 2 行：进价“1,5”不是金额"}},
        {"a missing header column",
         "header.csv",
         "商品编码,品名规格,单位\r\nB001,苹果,斤\r\n",
         {"第 1 行（表头）：表头缺少“售价”列"}},
        {"a quoted name over two lines, and a fault after it",
         "newline.csv",
         kHeader + "B001,6901,\"苹果\r\n红富士\",斤,1,2,\r\nB002,6902,梨,斤,1,x,\r\n",
         {"第 2 行：品名规格里有换行或制表符", "第 4 行：售价“x”不是金额"}},
        {"a barcode twice in the file",
         "twice.csv",
         kHeader + "B001,6901,苹果,斤,1,2,\r\nB002,6902,梨,斤,1,2,6901\r\n",
         {"第 3 行：条码“6901”与第 2 行重复"}},
        {"a barcode another article of the goods file has",
         "taken.csv",
         kHeader + "B001,6800000000029,苹果,斤,1,2,\r\n",
         {"第 2 行：条码“6800000000029”已是商品“A002”的条码"}},
        {"a goods id twice, in another letter case",
         "ids.csv",
         kHeader + "b001,6901,苹果,斤,1,2,\r\nB001,6902,梨,斤,1,2,\r\n",
         {"第 3 行：商品编码“B001”与第 2 行重复"}},
        {"empty ids and names",
         "empty.csv",
         kHeader + ",6901,苹果,斤,1,2,\r\nB2,6902,,斤,1,2,\r\n",
         {"第 2 行：商品编码是空的", "第 3 行：品名规格是空的"}},
        {"a name too long for the column",
         "long.csv",
         kHeader + "B001,6901," + std::string(300, 'n') + ",斤,1,2,\r\n",
         {"第 2 行：品名规格太长（300 个字符，最多 255 个）"}},
        {"a 10 MB single field",
         "huge.csv",
         kHeader + "B001,6901," + bigField + ",斤,1,2,\r\n",
         {"第 2 行"}},
        {"latin-1 bytes that are neither UTF-8 nor GBK",
         "latin1.csv",
         kHeader + "B001,6901,Caf\xe9\xff,kg,1,2,\r\n",
         {"第 2 行"}},
        {"an empty file", "empty-file.csv", "", {"空"}},
        {"a picture, not a CSV",
         "picture.csv",
         std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
         {"不是 CSV"}},
        {"only the header", "header-only.csv", kHeader, {"只有表头"}},
    };
    // Taken once, before all cases: if one case wrote anything, that case and every later one
    // would fail on the comparison.
    const std::vector<std::string> before = GoodsRows(Goods());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Outcome outcome = Import(File(c.name, c.bytes));
        EXPECT_FALSE(outcome.written);
        std::string all;
        for (const std::string& line : outcome.said)
            all += line + "\n";
        std::size_t at = 0;
        for (const std::string& part : c.said) {
            std::size_t found = all.find(part, at);
            EXPECT_NE(found, std::string::npos) << "missing: " << part << "\nsaid:\n" << all;
            // On a miss, at stays put, so the later pieces are still looked for and one missing
            // message does not hide the others.
            if (found != std::string::npos)
                at = found + part.size();
        }
        EXPECT_EQ(GoodsRows(Goods()), before);
    }
}

// A real export cut to half its bytes must give exactly one message, one that names .xlsx, and
// must leave the goods rows as they were.
TEST_F(GoodsImportTest, ATruncatedWorkbookIsRefusedAndChangesNothing) {
    const fs::path whole = folder.Dir() / "goods.xlsx";
    ExportGoods(Goods(), whole);
    std::string bytes = test::ReadFileBytes(whole);
    const std::vector<std::string> before = GoodsRows(Goods());
    // The cut is taken from the file the fixture's own goods were exported to, so the workbook
    // starts like a valid one and only its end is missing.
    Outcome outcome = Import(File("cut.xlsx", bytes.substr(0, bytes.size() / 2)));
    EXPECT_FALSE(outcome.written);
    ASSERT_EQ(outcome.said.size(), 1u);
    EXPECT_NE(outcome.said[0].find(".xlsx"), std::string::npos) << outcome.said[0];
    EXPECT_EQ(GoodsRows(Goods()), before);
}

TEST_F(GoodsImportTest, AddsNewArticlesAndUpdatesThoseOfTheSameGoodsId) {
    // GBK, as the spreadsheets of this market save it; tab separated.
    const std::string file = ToGbk(
        "商品编号\t条形码\t商品名称\t单位\t进价\t售价\t条码1\t条码2\r\n"
        "a002\t6900000000028\t雪碧 新装\t瓶\t2.1\t3.20\t6800000000036\t\r\n"
        "B001\t6901\t苹果\t斤\t\t5.5\t6800000000029\t6700000000011\r\n");
    // The GBK tab-separated file uses other header names than kHeader. Its id a002 matches the
    // stored A002 despite the letter case, so that row counts as an update, and B001 is the one
    // addition.
    Outcome outcome = Import(File("goods.csv", file));
    // On failure the first message is shown, or nothing if none was said.
    ASSERT_TRUE(outcome.written) << (outcome.said.empty() ? "" : outcome.said[0]);
    EXPECT_EQ(outcome.result.added, 1);
    EXPECT_EQ(outcome.result.updated, 1);
    EXPECT_EQ(GoodsRows(Goods()),
              (std::vector<std::string>{
                  "Goods|A001|6900000000011|可口可乐|瓶|2|3",
                  // The stored spelling of the id stays: tickets refer to it.
                  "Goods|A002|6900000000028|雪碧 新装|瓶|2.1|3.2",
                  "Goods|B001|6901|苹果|斤|0|5.5",
                  // A002's old extra barcode moved to B001 with the same import.
                  "GoodsIDList|6800000000036|A002|0|2026-12-13",
                  "GoodsIDList|6800000000029|B001|0|2026-12-13",
                  "GoodsIDList|6700000000011|B001|0|2026-12-13",
              }));
}

TEST_F(GoodsImportTest, WithoutBarcodeColumnsAnUpdateKeepsTheExtraBarcodes) {
    // English column names work too. With only these four columns, everything else of A002 is left
    // as stored.
    Outcome outcome =
        Import(File("goods.csv", "GoodsID,GdsName,Unit,Price1\r\nA002,雪碧 大瓶,瓶,4.5\r\n"));
    ASSERT_TRUE(outcome.written);
    // Nor the main barcode and the purchase price: the file has no such columns.
    EXPECT_EQ(GoodsRows(Goods()),
              (std::vector<std::string>{"Goods|A001|6900000000011|可口可乐|瓶|2|3",
                                        "Goods|A002|6900000000028|雪碧 大瓶|瓶|2|4.5",
                                        "GoodsIDList|6800000000029|A002|0|2026-01-05"}));
    // Nor may another article take a barcode that stays where it is.
    outcome = Import(File("taken.csv",
                          "GoodsID,Code,GdsName,Unit,Price1\r\n"
                          "A002,,雪碧,瓶,4.5\r\nB001,6800000000029,苹果,斤,5\r\n"));
    EXPECT_FALSE(outcome.written);
    EXPECT_EQ(outcome.said,
              std::vector<std::string>{"第 3 行：条码“6800000000029”已是商品“A002”的条码"});
}

// A002's row is left out, so A002 keeps its barcode and B001 may not take it.
TEST_F(GoodsImportTest, ABarcodeOfAnArticleWhoseRowIsLeftOutStaysWithIt) {
    // With validRowsOnly, row 2 is rejected for its price, yet A002 still counts with its existing
    // barcodes. Row 3 is then refused for taking A002's extra barcode, so only B002 is added.
    Outcome outcome = Import(File("goods.csv", kHeader + "A002,6900000000028,雪碧,瓶,1,x,\r\n"
                                                         "B001,6901,苹果,斤,1,2,6800000000029\r\n"
                                                         "B002,6902,梨,斤,1,2,\r\n"),
                             GoodsImportMode::AddOrUpdate, /*validRowsOnly=*/true);
    ASSERT_TRUE(outcome.written);
    EXPECT_EQ(outcome.said,
              (std::vector<std::string>{"第 2 行：售价“x”不是金额",
                                        "第 3 行：条码“6800000000029”已是商品“A002”的条码"}));
    EXPECT_EQ(outcome.result.added, 1);
    // Only the fixture's own extra barcode row of A002 is left: neither rejected row added one.
    EXPECT_EQ(test::CountRows(Goods(), "GoodsIDList"), 1);
}

TEST_F(GoodsImportTest, ReplaceMakesTheFileTheWholeGoodsFileAndKeepsTheIndexes) {
    // Lists the names of every index in the goods database, sorted, so Replace can be shown to
    // rebuild the same set.
    auto indexes = [&] {
        std::vector<std::string> names;
        data::BulkStatement q(Goods(),
                              "select name from sqlite_master where type='index' order by name");
        q.ForEachRow({}, {ColumnKind::Text},
                     [&](const std::vector<data::Value>& r) { names.push_back(r[0].AsText()); });
        return names;
    };
    const std::vector<std::string> indexesBefore = indexes();
    // The barcode of A002 may be taken: A002 goes.
    Outcome outcome = Import(File("goods.csv", kHeader + "B001,6800000000029,苹果,斤,1,2,\r\n"),
                             GoodsImportMode::Replace);
    ASSERT_TRUE(outcome.written);
    // Replace drops every old article, A002's extra barcode row included, which is why B001 may
    // take that barcode.
    EXPECT_EQ(GoodsRows(Goods()), std::vector<std::string>{"Goods|B001|6800000000029|苹果|斤|1|2"});
    EXPECT_EQ(indexes(), indexesBefore);
}

TEST_F(GoodsImportTest, ValidRowsOnlyLeavesOutTheRejectedOnes) {
    const fs::path file =
        File("goods.csv", kHeader + "B001,6901,苹果,斤,1,2,\r\nB002,6902,梨,斤,1,x,\r\n");
    // Without validRowsOnly, one bad row refuses the whole file.
    EXPECT_FALSE(Import(file).written);
    Outcome outcome = Import(file, GoodsImportMode::AddOrUpdate, /*validRowsOnly=*/true);
    ASSERT_TRUE(outcome.written);
    EXPECT_EQ(outcome.said, std::vector<std::string>{"第 3 行：售价“x”不是金额"});
    EXPECT_EQ(outcome.result.added, 1);
    EXPECT_EQ(GoodsRows(Goods()).size(), 4u);  // two old, B001, the old extra barcode
}

TEST_F(GoodsImportTest, ACancelledImportLeavesTheGoodsFileAsItWas) {
    // Ten thousand rows, so the apply step reports its progress many times before it ends.
    std::string text = kHeader;
    for (int i = 0; i < 10000; ++i)
        text += "N" + std::to_string(i) + ",," + "商品" + std::to_string(i) + ",个,1,2,\r\n";
    sheets::Sheet sheet = sheets::ReadSheetFile(File("many.csv", text));
    // The file is checked on its own first. Only a clean check is then handed to ApplyGoodsImport.
    GoodsImportCheck check = CheckGoodsImport(sheet, Goods(), GoodsImportMode::Replace);
    ASSERT_TRUE(check.Clean());
    const std::vector<std::string> before = GoodsRows(Goods());
    double seen = 0;
    GoodsImportResult result =
        ApplyGoodsImport(check, Goods(), GoodsImportMode::Replace, kToday, [&](double share) {
            seen = share;
            return share < 0.5;
        });
    EXPECT_TRUE(result.cancelled);
    // The last share seen is at least half but below 1, so the apply stopped where it was told and
    // did not run to the end.
    EXPECT_GE(seen, 0.5);
    EXPECT_LT(seen, 1.0);
    // Rows already written before the stop were undone: the goods match the snapshot.
    EXPECT_EQ(GoodsRows(Goods()), before);
}

// Exported, then imported into an empty station: the same rows, amounts exact;
// the extra barcodes are dated the day of the import, as every barcode the
// station writes is.
TEST(GoodsRoundTrip, ExportThenImportGivesTheSameGoodsFile) {
    // 3000 generated goods, 500 extra barcodes and one article whose name holds a comma and quotes
    // and whose price is large, to test quoting and exact amounts.
    test::StationFolder shop;
    tools::GenerateGoods(shop.Goods(), 3000);
    tools::GenerateExtraBarcodes(shop.Goods(), 500, 3000);
    test::ExecSql(shop.Goods(),
                  "insert into Goods (GoodsID, Code, GdsName, Unit, Price, Price1) values "
                  "('007', '', '名字,带\"逗号\"和引号', '个', 1, 123456789)");
    const std::pair<const char*, sheets::CsvEncoding> files[] = {
        {"goods.csv", sheets::CsvEncoding::Utf8},
        {"goods-gbk.csv", sheets::CsvEncoding::Gbk},
        {"goods.xlsx", sheets::CsvEncoding::Utf8}};
    for (const auto& [name, encoding] : files) {
        SCOPED_TRACE(name);
        const fs::path file = shop.Dir() / name;
        // 3001 is the 3000 generated goods plus article 007.
        EXPECT_EQ(ExportGoods(shop.Goods(), file, encoding), 3001u);
        if (encoding == sheets::CsvEncoding::Gbk) {
            const std::string bytes = test::ReadFileBytes(file);
            // rfind at position 0 returning 0 means the file starts with the GBK bytes of the
            // header, so no byte order mark comes first. The bytes failing UTF-8 validation shows
            // that the Chinese text really was written as GBK.
            EXPECT_EQ(bytes.rfind(ToGbk("商品编码,"), 0), 0u);  // no BOM
            EXPECT_FALSE(IsValidUtf8(bytes));
        }
        test::StationFolder empty;
        sheets::Sheet sheet = sheets::ReadSheetFile(file);
        GoodsImportCheck check = CheckGoodsImport(sheet, empty.Goods(), GoodsImportMode::Replace);
        ASSERT_TRUE(check.Clean()) << check.ProblemLines().front();
        ApplyGoodsImport(check, empty.Goods(), GoodsImportMode::Replace, kToday);
        // Both sides are read with the same second argument, so the comparison is like for like.
        const std::vector<std::string> got = GoodsRows(empty.Goods(), false);
        const std::vector<std::string> want = GoodsRows(shop.Goods(), false);
        EXPECT_EQ(got.size(), want.size());
        // At most five differing rows are reported, so a wholesale mismatch does not flood the
        // output.
        for (std::size_t i = 0, shown = 0; i < got.size() && i < want.size() && shown < 5; ++i) {
            if (got[i] != want[i]) {
                ++shown;
                ADD_FAILURE() << "row " << i << ": " << got[i] << " instead of " << want[i];
            }
        }
    }
}

}  // namespace
}  // namespace pos
