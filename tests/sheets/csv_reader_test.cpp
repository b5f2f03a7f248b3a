// Reading CSV files: separators, quoting, line ends, encodings and the line
// each record starts on, and every kind of file that is no readable CSV.
#include "sheets/csv_reader.h"

#include <gtest/gtest.h>

#include "sheets/zip_maker.h"

#include <chrono>
#include <iostream>
#include <string>
#include <vector>

namespace pos::sheets {

void PrintTo(const SheetRow& row, std::ostream* out) {
    *out << "{" << row.line << ":";
    for (const auto& c : row.cells)
        *out << " [" << c << "]";
    *out << "}";
}

namespace {

using Rows = std::vector<SheetRow>;

// "可口可乐" and "价格" as GBK bytes.
const std::string kColaGbk = "\xBF\xC9\xBF\xDA\xBF\xC9\xC0\xD6";
const std::string kPriceGbk = "\xBC\xDB\xB8\xF1";

// One reading: `what` labels a failure, `bytes` is the whole file, and `rows` lists the expected
// records, each with the 1-based line it starts on and its cells.
struct ReadCase {
    const char* what;
    std::string bytes;
    Rows rows;
};

class CsvReads : public testing::TestWithParam<ReadCase> {};

// The whole row list is compared, so a dropped or extra record, a cell out of place or a wrong
// start line each fails the case.
TEST_P(CsvReads, GivesTheCellsAndTheLineEachRecordStartsOn) {
    const ReadCase& c = GetParam();
    EXPECT_EQ(ReadCsv(c.bytes).rows, c.rows) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CsvReads,
    testing::Values(
        ReadCase{"comma", "code,name\n001,Cola\n", {{1, {"code", "name"}}, {2, {"001", "Cola"}}}},
        ReadCase{"tab, and a comma in a tab file is text",
                 "名称\t价格\n可乐,大瓶\t3.5\n",
                 {{1, {"名称", "价格"}}, {2, {"可乐,大瓶", "3.5"}}}},
        ReadCase{"tab wins when the header has both",
                 "a,b\tc\n1,2\t3\n",
                 {{1, {"a,b", "c"}}, {2, {"1,2", "3"}}}},
        ReadCase{"a tab inside a quoted header cell is no separator",
                 "\"a\tb\",c\n1,2\n",
                 {{1, {"a\tb", "c"}}, {2, {"1", "2"}}}},
        ReadCase{"quoted comma, quote and line breaks keep later line numbers",
                 "name,note\n\"Cola, big\",\"say "
                 "\"\"hi\"\"\"\n\"two\nlines\",x\n\"three\r\nlines\r\nhere\",y\nlast,z\n",
                 {{1, {"name", "note"}},
                  {2, {"Cola, big", "say \"hi\""}},
                  {3, {"two\nlines", "x"}},
                  {5, {"three\r\nlines\r\nhere", "y"}},
                  {8, {"last", "z"}}}},
        ReadCase{"CR LF", "a,b\r\nc,d\r\n", {{1, {"a", "b"}}, {2, {"c", "d"}}}},
        ReadCase{"lone CR", "a,b\rc,d\r\re,f", {{1, {"a", "b"}}, {2, {"c", "d"}}, {4, {"e", "f"}}}},
        ReadCase{"LF CR is two line ends", "a\n\rb\n", {{1, {"a"}}, {3, {"b"}}}},
        ReadCase{"BOM dropped",
                 "\xEF\xBB\xBF"
                 "code,name\r\n1,x\r\n",
                 {{1, {"code", "name"}}, {2, {"1", "x"}}}},
        ReadCase{"GBK converted",
                 "name," + kPriceGbk + "\r\n" + kColaGbk + ",3.50\r\n",
                 {{1, {"name", "价格"}}, {2, {"可口可乐", "3.50"}}}},
        ReadCase{"blank lines and empty records left out, lines still counted",
                 "\n\na,b\n\n,\n \t, \n\"\",\"\"\nc,d",
                 {{3, {"a", "b"}}, {8, {"c", "d"}}}},
        ReadCase{"cells keep their spaces", " a , b \n", {{1, {" a ", " b "}}}},
        ReadCase{"a quote inside an unquoted cell is text",
                 "size,price\n12\" pizza,30\n",
                 {{1, {"size", "price"}}, {2, {"12\" pizza", "30"}}}},
        ReadCase{"one column", "code\n001\n002", {{1, {"code"}}, {2, {"001"}}, {3, {"002"}}}},
        ReadCase{"empty cells kept, also at the end",
                 "a,b,c\n1,,\n,2,\n",
                 {{1, {"a", "b", "c"}}, {2, {"1", "", ""}}, {3, {"", "2", ""}}}}));

// Each of messageParts must occur somewhere in the error text; their order and the rest of the
// text are not checked.
struct RefusalCase {
    const char* what;
    std::string bytes;
    std::vector<std::string> messageParts;
};

class CsvRefuses : public testing::TestWithParam<RefusalCase> {};

// A read that returns is a failure; an exception other than SheetError escapes the try and gtest
// reports it as an error of the case.
TEST_P(CsvRefuses, WithAMessageThatSaysWhy) {
    const RefusalCase& c = GetParam();
    try {
        ReadCsv(c.bytes);
        ADD_FAILURE() << c.what << ": read without complaint";
    } catch (const SheetError& e) {
        for (const std::string& part : c.messageParts)
            EXPECT_NE(std::string(e.what()).find(part), std::string::npos)
                << c.what << ": \"" << e.what() << "\" lacks \"" << part << "\"";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CsvRefuses,
    testing::Values(
        RefusalCase{"no bytes", "", {"文件是空的"}},
        RefusalCase{"only a BOM", "\xEF\xBB\xBF", {"文件是空的"}},
        RefusalCase{"only blanks", " \r\n\t\n\n", {"文件是空的"}},
        RefusalCase{"only empty cells", ",,\r\n,\r\n", {"文件是空的"}},
        RefusalCase{"binary", std::string("a,b\n1,\0\x01\x02", 9), {"这不是 CSV 文件", "二进制"}},
        RefusalCase{"a zip", std::string("PK\x03\x04\x14\0\0\0", 8), {"这不是 CSV 文件", ".xlsx"}},
        RefusalCase{"old Excel", "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", {".xls"}},
        RefusalCase{"an OpenDocument sheet",
                    test::MakeZip({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                                   {"content.xml", "<office:document-content/>"}},
                                  /*storeFirst=*/true),
                    {"OpenDocument 表格（.ods）", "另存为“Excel 工作簿（.xlsx）”或 CSV"}},
        RefusalCase{"UTF-16 little end",
                    std::string("\xFF\xFE"
                                "a\0,\0b\0",
                                8),
                    {"UTF-16", "CSV UTF-8", "GBK"}},
        RefusalCase{"UTF-16 big end", std::string("\xFE\xFF\0a\0,\0b", 8), {"UTF-16"}},
        RefusalCase{"quote never closed, named by the line its record began",
                    "a,b\n1,2\n\n3,\"open\n4,5\n6,7\n",
                    {"第 4 行", "引号"}},
        RefusalCase{"a stray byte in a UTF-8 file",
                    "名称,价格\n可乐,3\n\xFF\xFE,4\n",
                    {"第 3 行", "不是 UTF-8 或 GBK"}},
        RefusalCase{"a stray byte in a GBK file",
                    kColaGbk + ",1\n" + kColaGbk + ",2\n\xFF,3\n",
                    {"第 3 行", "不是 UTF-8 或 GBK"}},
        RefusalCase{
            "a cut GBK character at the end", kColaGbk + "\n" + kColaGbk + "\n\xBF", {"第 3 行"}},
        RefusalCase{"a stray byte after a UTF-8 BOM",
                    "\xEF\xBB\xBF"
                    "a\r\n" +
                        kColaGbk + "\r\n",
                    {"第 2 行", "UTF-8"}},
        RefusalCase{
            "more columns than Excel has", "a\n" + std::string(16384, ','), {"第 2 行", "16384"}}));

// A line that reads all of 1 MiB in one field, and one that is a byte longer.
TEST(CsvFieldSize, AFieldOfOneMebibyteReadsAndOneByteMoreIsRefusedWithItsLine) {
    // 1u << 20 is 1,048,576 bytes, exactly 1 MiB, the largest field these cases expect to read.
    const std::string field(1u << 20, 'x');
    const Sheet sheet = ReadCsv("code,name\n1,\"" + field + "\"\n");
    ASSERT_EQ(sheet.rows.size(), 2u);
    // Index 0 is the header, so cells[1] of rows[1] is the quoted field; its size shows the quotes
    // are stripped and nothing is cut.
    EXPECT_EQ(sheet.rows[1].cells[1].size(), field.size());
    // The same with its closing quote the last byte of the 64 KiB piece the
    // reader hands the parser, the quote not yet known to close it.
    const Sheet aligned = ReadCsv("code,name\n" + std::string(65533, 'a') + ",\"" + field + "\"\n");
    ASSERT_EQ(aligned.rows.size(), 2u);
    EXPECT_EQ(aligned.rows[1].cells[1].size(), field.size());

    try {
        ReadCsv("code,name\n\n1," + field + "y\n");
        FAIL() << "a field over 1 MiB was read";
    } catch (const SheetError& e) {
        EXPECT_NE(std::string(e.what()).find("第 3 行"), std::string::npos) << e.what();
    }
}

TEST(CsvFieldSize, ATenMegabyteFieldIsRefusedQuickly) {
    for (const bool quoted : {true, false}) {
        std::string bytes = "code,name\n1,";
        if (quoted)
            bytes += '"';
        bytes += std::string(10u << 20, 'y');
        // Wall time around the whole try, so the cost of building and throwing the refusal is
        // included.
        const auto start = std::chrono::steady_clock::now();
        try {
            ReadCsv(bytes);
            FAIL() << "a 10 MB field was read";
        } catch (const SheetError& e) {
            EXPECT_NE(std::string(e.what()).find("第 2 行"), std::string::npos) << e.what();
        }
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        std::cout << "[ measured ] 10 MB " << (quoted ? "quoted" : "unquoted")
                  << " field refused in " << ms << " ms\n";
        EXPECT_LT(ms, 1000.0);
    }
}

// 20000 goods rows plus the header give 20001 records, enough input for several progress reports.
TEST(CsvProgress, ReportsGrowingSharesEndingAtOneAndStopsWhenToldTo) {
    std::string bytes = "code,name\n";
    for (int i = 0; i < 20000; ++i)
        bytes += std::to_string(i) + ",goods " + std::to_string(i) + "\n";

    std::vector<double> shares;
    const Sheet sheet = ReadCsv(bytes, [&](double share) {
        shares.push_back(share);
        return true;
    });
    EXPECT_EQ(sheet.rows.size(), 20001u);
    // Shares must never fall, start above 0 and below one half, and end at exactly 1.0.
    ASSERT_GE(shares.size(), 4u);
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
    EXPECT_GT(shares.front(), 0.0);
    EXPECT_LT(shares.front(), 0.5);
    EXPECT_EQ(shares.back(), 1.0);

    // A callback that returns false must stop the read with SheetCancelled: calls staying at 1
    // shows no report follows the refusal.
    int calls = 0;
    EXPECT_THROW(ReadCsv(bytes,
                         [&](double) {
                             ++calls;
                             return false;
                         }),
                 SheetCancelled);
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace pos::sheets
