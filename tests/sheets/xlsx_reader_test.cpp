// Reading .xlsx workbooks made by hand, so each one shows one thing a real
// workbook may hold: the first sheet found through the relationships, shared
// and inline strings, cell types, gaps, and every way a file can be broken.
#include "sheets/xlsx_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "sheets/zip_maker.h"

namespace pos::sheets {
namespace {

using test::MakeZip;
using test::ZipEntries;
using Cells = std::vector<std::vector<std::string>>;

const std::string kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const std::string kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const std::string kPackageRel = "http://schemas.openxmlformats.org/package/2006/relationships";

// The rows go inside sheetData of a worksheet in the default namespace, as a writer lays them out.
std::string Worksheet(const std::string& rows) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\"" +
           kMain + "\" xmlns:r=\"" + kRel + "\"><sheetData>" + rows + "</sheetData></worksheet>";
}

std::string Workbook(const std::string& sheets) {
    return "<?xml version=\"1.0\"?><workbook xmlns=\"" + kMain + "\" xmlns:r=\"" + kRel +
           "\"><sheets>" + sheets + "</sheets></workbook>";
}

std::string Relationships(const std::string& items) {
    return "<?xml version=\"1.0\"?><Relationships xmlns=\"" + kPackageRel + "\">" + items +
           "</Relationships>";
}

std::string Rel(const std::string& id, const std::string& type, const std::string& target) {
    return "<Relationship Id=\"" + id + "\" Type=\"" + kRel + "/" + type + "\" Target=\"" + target +
           "\"/>";
}

// The package relationship that leads to xl/workbook.xml, the workbook's usual place.
const std::string kPackageRels = Relationships(Rel("rId1", "officeDocument", "xl/workbook.xml"));

// A workbook of one sheet, with these rows and shared strings.
std::string OneSheetWorkbook(const std::string& rows, const std::string& sharedStrings = "") {
    // The workbook's relationships list a sharedStrings part whether or not one is given; the part
    // itself is added only for a non-empty sharedStrings, so a workbook without it still lists the
    // relationship.
    ZipEntries entries = {
        {"_rels/.rels", kPackageRels},
        {"xl/workbook.xml", Workbook("<sheet name=\"Goods\" sheetId=\"1\" r:id=\"rId1\"/>")},
        {"xl/_rels/workbook.xml.rels",
         Relationships(Rel("rId1", "worksheet", "worksheets/sheet1.xml") +
                       Rel("rId2", "sharedStrings", "sharedStrings.xml"))},
        {"xl/worksheets/sheet1.xml", Worksheet(rows)},
    };
    if (!sharedStrings.empty())
        entries.push_back(
            {"xl/sharedStrings.xml", "<sst xmlns=\"" + kMain + "\">" + sharedStrings + "</sst>"});
    return MakeZip(entries);
}

Cells CellsOf(const Sheet& sheet) {
    Cells cells;
    for (const SheetRow& row : sheet.rows)
        cells.push_back(row.cells);
    return cells;
}

// The line each row came from, which skips numbers where rows are absent or dropped.
std::vector<std::size_t> LinesOf(const Sheet& sheet) {
    std::vector<std::size_t> lines;
    for (const SheetRow& row : sheet.rows)
        lines.push_back(row.line);
    return lines;
}

// Returns the SheetError text or, when the read succeeds, a text holding none of the expected
// message parts, so the caller's find fails; any other exception passes through.
std::string MessageOf(const std::string& bytes) {
    try {
        ReadXlsx(bytes);
    } catch (const SheetError& e) {
        return e.what();
    }
    return "(read without complaint)";
}

// Shared string 0 is "Code"; 1 joins its two runs into "可口可乐 " with the preserved trailing space
// and without the phonetic "ke"; 2 turns _x000D_ into CR, giving "line\r\nbreak". Row 2 keeps the
// stored number text as is, joins inline runs, uses a formula's stored result, shows booleans as
// TRUE and FALSE, keeps the error text and reads an empty styled cell as "". Row 3 is absent and
// row 4 holds only an empty styled cell, so neither is read; AA is column 27, hence 26 empty cells
// before -3.5.
TEST(XlsxValues, EachCellTypeGivesItsTextPlacedByColumnLetter) {
    const std::string shared =
        "<si><t>Code</t></si>"
        "<si><r><rPr><b/></rPr><t>可口</t></r><r><t xml:space=\"preserve\">可乐 </t></r>"
        "<rPh sb=\"0\" eb=\"1\"><t>ke</t></rPh></si>"
        "<si><t>line_x000D_\nbreak</t></si>";
    const std::string rows =
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"C1\" t=\"s\"><v>1</v></c></row>"
        "<row r=\"2\"><c r=\"A2\"><v>12.339999999999999</v></c>"
        "<c r=\"B2\" t=\"inlineStr\"><is><t>in</t><r><t>line</t></r></is></c>"
        "<c r=\"C2\" t=\"str\"><f>A1&amp;\"x\"</f><v>Codex</v></c>"
        "<c r=\"D2\" t=\"b\"><v>1</v></c><c r=\"E2\" t=\"b\"><v>0</v></c>"
        "<c r=\"F2\" t=\"e\"><v>#DIV/0!</v></c><c r=\"G2\" s=\"3\"/><c r=\"H2\" "
        "t=\"s\"><v>2</v></c></row>"
        "<row r=\"4\"><c r=\"B4\" s=\"1\"/></row>"
        "<row r=\"5\"><c r=\"AA5\"><v>-3.5</v></c></row>";
    const Sheet sheet = ReadXlsx(OneSheetWorkbook(rows, shared));

    std::vector<std::string> wide(27);
    wide[26] = "-3.5";
    EXPECT_EQ(CellsOf(sheet), (Cells{{"Code", "", "可口可乐 "},
                                     {"12.339999999999999", "inline", "Codex", "TRUE", "FALSE",
                                      "#DIV/0!", "", "line\r\nbreak"},
                                     wide}));
    EXPECT_EQ(LinesOf(sheet), (std::vector<std::size_t>{1, 2, 5}));
}

// A row without r follows the row before and a cell without r the cell before: the first row is 1
// with A and B, B7 is followed by C7, and the last row becomes 8.
TEST(XlsxValues, RowsAndCellsWithoutReferencesFollowTheOneBefore) {
    const Sheet sheet =
        ReadXlsx(OneSheetWorkbook("<row><c><v>1</v></c><c><v>2</v></c></row>"
                                  "<row r=\"7\"><c r=\"B7\"><v>3</v></c><c><v>4</v></c></row>"
                                  "<row><c><v>5</v></c></row>"));
    EXPECT_EQ(CellsOf(sheet), (Cells{{"1", "2"}, {"", "3", "4"}, {"5"}}));
    EXPECT_EQ(LinesOf(sheet), (std::vector<std::size_t>{1, 7, 8}));
}

// The zip holds only the worksheet, with no relationships, so the sheet is found at its usual
// path; the x: prefix on every element must read as the plain names, and B1 puts the text second.
TEST(XlsxValues, ElementsWithANamespacePrefixReadTheSame) {
    const std::string sheet =
        "<?xml version=\"1.0\"?><x:worksheet xmlns:x=\"" + kMain +
        "\"><x:sheetData><x:row r=\"1\"><x:c r=\"B1\" t=\"inlineStr\"><x:is><x:t>名称</x:t></x:is>"
        "</x:c></x:row></x:sheetData></x:worksheet>";
    const std::string bytes = MakeZip({{"xl/worksheets/sheet1.xml", sheet}});
    EXPECT_EQ(CellsOf(ReadXlsx(bytes)), (Cells{{"", "名称"}}));
}

// `expected` is the text of the single cell the chosen sheet holds, "A" or "B".
struct FirstSheetCase {
    const char* what;
    ZipEntries entries;
    std::string expected;
};

// The cells carry no reference, so each text lands in column A of row 1.
const std::string kSheetA =
    Worksheet("<row r=\"1\"><c t=\"inlineStr\"><is><t>A</t></is></c></row>");
const std::string kSheetB =
    Worksheet("<row r=\"1\"><c t=\"inlineStr\"><is><t>B</t></is></c></row>");

class XlsxFirstSheet : public testing::TestWithParam<FirstSheetCase> {};

// A SheetError becomes a failure showing its text, so a refused case shows why rather than ending
// as an uncaught exception.
TEST_P(XlsxFirstSheet, IsTheFirstWorksheetTheWorkbookLists) {
    const FirstSheetCase& c = GetParam();
    try {
        EXPECT_EQ(CellsOf(ReadXlsx(MakeZip(c.entries))), (Cells{{c.expected}})) << c.what;
    } catch (const SheetError& e) {
        ADD_FAILURE() << c.what << ": " << e.what();
    }
}

// The order of <sheet> elements in workbook.xml decides, not the part's file name or sheetId; a
// chartsheet relationship is passed over; a target starting with "/" counts from the package root,
// a relative one from the folder of the part whose relationships name it, with "." and ".."
// resolved, so "./sheets/../sheets/one.xml" from book/main.xml is book/sheets/one.xml; with no
// relationships at all sheet1.xml is read, though sheet2.xml comes first in the zip.
INSTANTIATE_TEST_SUITE_P(
    Cases, XlsxFirstSheet,
    testing::Values(
        FirstSheetCase{
            "first in the workbook is sheet2.xml",
            {{"_rels/.rels", kPackageRels},
             {"xl/workbook.xml", Workbook("<sheet name=\"B\" sheetId=\"2\" r:id=\"rId7\"/>"
                                          "<sheet name=\"A\" sheetId=\"1\" r:id=\"rId1\"/>")},
             {"xl/_rels/workbook.xml.rels",
              Relationships(Rel("rId1", "worksheet", "worksheets/sheet1.xml") +
                            Rel("rId7", "worksheet", "worksheets/sheet2.xml"))},
             {"xl/worksheets/sheet1.xml", kSheetA},
             {"xl/worksheets/sheet2.xml", kSheetB}},
            "B"},
        FirstSheetCase{
            "a chart sheet before it is passed over, targets from the root",
            {{"_rels/.rels", kPackageRels},
             {"xl/workbook.xml", Workbook("<sheet name=\"Chart\" sheetId=\"1\" r:id=\"rId1\"/>"
                                          "<sheet name=\"Data\" sheetId=\"2\" r:id=\"rId2\"/>")},
             {"xl/_rels/workbook.xml.rels",
              Relationships(Rel("rId1", "chartsheet", "chartsheets/sheet1.xml") +
                            Rel("rId2", "worksheet", "/xl/data/goods.xml"))},
             {"xl/chartsheets/sheet1.xml", "<chartsheet/>"},
             {"xl/data/goods.xml", kSheetB}},
            "B"},
        FirstSheetCase{
            "the workbook found through the package's relationships",
            {{"_rels/.rels", Relationships(Rel("rId1", "officeDocument", "/book/main.xml"))},
             {"book/main.xml", Workbook("<sheet name=\"A\" sheetId=\"1\" r:id=\"r1\"/>")},
             {"book/_rels/main.xml.rels",
              Relationships(Rel("r1", "worksheet", "./sheets/../sheets/one.xml"))},
             {"book/sheets/one.xml", kSheetA}},
            "A"},
        FirstSheetCase{
            "no relationships: sheet1.xml",
            {{"xl/worksheets/sheet2.xml", kSheetB}, {"xl/worksheets/sheet1.xml", kSheetA}},
            "A"}));

// A workbook ReadXlsx reads, to break in several ways.
std::string GoodWorkbook() {
    // 200 rows, each a shared string and a number such as 1.5, give the worksheet part packed data
    // of some size to cut or change.
    std::string rows;
    for (int r = 1; r <= 200; ++r)
        rows += "<row r=\"" + std::to_string(r) + "\"><c t=\"s\"><v>0</v></c><c><v>" +
                std::to_string(r) + ".5</v></c></row>";
    return OneSheetWorkbook(rows, "<si><t>可口可乐</t></si>");
}

struct BrokenCase {
    const char* what;
    std::string bytes;
    std::string messagePart;
};

class XlsxRefuses : public testing::TestWithParam<BrokenCase> {};

TEST_P(XlsxRefuses, WithAMessageThatSaysWhy) {
    const BrokenCase& c = GetParam();
    const std::string message = MessageOf(c.bytes);
    EXPECT_NE(message.find(c.messagePart), std::string::npos) << c.what << ": " << message;
}

// The middle byte of the worksheet's packed data changed, its headers intact.
std::string WithPackedByteChanged(std::string bytes) {
    const std::string name = "xl/worksheets/sheet1.xml";
    // Local file headers start with "PK\x03\x04"; the loop walks them until one whose name, stored
    // 30 bytes after the signature, is the worksheet's.
    const std::size_t header = bytes.find("PK\x03\x04");
    std::size_t at = header;
    for (; at != std::string::npos; at = bytes.find("PK\x03\x04", at + 4)) {
        if (bytes.compare(at + 30, name.size(), name) == 0)
            break;
    }
    if (at == std::string::npos)
        throw std::logic_error("no worksheet entry");
    std::uint32_t packed = 0;
    std::uint16_t nameLength = 0;
    std::uint16_t extraLength = 0;
    // Header fields: compressed size at offset 18, name length at 26, extra field length at 28;
    // the packed data starts right after the 30-byte fixed header, the name and the extra field.
    std::memcpy(&packed, bytes.data() + at + 18, 4);
    std::memcpy(&nameLength, bytes.data() + at + 26, 2);
    std::memcpy(&extraLength, bytes.data() + at + 28, 2);
    // XOR with 0x55 always changes the byte; it sits halfway into the packed data, so only that
    // data differs from what its headers describe.
    bytes[at + 30 + nameLength + extraLength + packed / 2] ^= 0x55;
    return bytes;
}

const std::string kDamaged = "这个 .xlsx 文件已损坏或不完整";

// Both cuts remove the end of the zip, where its directory of entries sits; the entity bomb
// expands to just 10 × 10 = 100 characters, so the case expects refusal even for a small
// expansion; "s" index 1 asks for a second shared string where only index 0 exists; XFE is one
// column past XFD; an empty first sheet gets its own message, apart from a workbook with no
// worksheet at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, XlsxRefuses,
    testing::Values(
        BrokenCase{"cut in half", GoodWorkbook().substr(0, GoodWorkbook().size() / 2), kDamaged},
        BrokenCase{"its end cut off", GoodWorkbook().substr(0, GoodWorkbook().size() - 10),
                   kDamaged},
        BrokenCase{"a text file", "code,name\n1,x\n", "这不是 .xlsx 文件"},
        BrokenCase{"empty", "", "文件是空的"},
        BrokenCase{"old Excel", "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 and more", ".xls"},
        BrokenCase{"a changed byte inside the packed sheet", WithPackedByteChanged(GoodWorkbook()),
                   kDamaged},
        BrokenCase{"malformed XML", OneSheetWorkbook("<row><c><v>1</v></row>"), kDamaged},
        BrokenCase{"an XML bomb",
                   MakeZip({{"xl/worksheets/sheet1.xml",
                             "<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY a \"aaaaaaaaaa\">"
                             "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
                             "<worksheet><sheetData><row><c t=\"inlineStr\"><is><t>&b;</t></is>"
                             "</c></row></sheetData></worksheet>"}}),
                   kDamaged},
        BrokenCase{"a shared string that is not there",
                   OneSheetWorkbook("<row><c t=\"s\"><v>1</v></c></row>", "<si><t>x</t></si>"),
                   kDamaged},
        BrokenCase{"a column past XFD", OneSheetWorkbook("<row><c r=\"XFE1\"><v>1</v></c></row>"),
                   kDamaged},
        BrokenCase{"a row number that is none",
                   OneSheetWorkbook("<row r=\"x\"><c><v>1</v></c></row>"), kDamaged},
        BrokenCase{"the worksheet missing",
                   MakeZip({{"_rels/.rels", kPackageRels},
                            {"xl/workbook.xml",
                             Workbook("<sheet name=\"A\" sheetId=\"1\" r:id=\"rId1\"/>")},
                            {"xl/_rels/workbook.xml.rels",
                             Relationships(Rel("rId1", "worksheet", "worksheets/sheet1.xml"))}}),
                   kDamaged},
        BrokenCase{"no worksheet at all",
                   MakeZip({{"_rels/.rels", kPackageRels},
                            {"xl/workbook.xml", Workbook("")},
                            {"xl/_rels/workbook.xml.rels", Relationships("")}}),
                   "没有工作表"},
        BrokenCase{"an empty first sheet",
                   OneSheetWorkbook("<row r=\"1\"><c r=\"A1\" s=\"1\"/></row>"), "是空的"}));

// The uncompressed size each zip header claims for the first entry, changed.
void ClaimSize(std::string& bytes, std::uint32_t size) {
    // It sits at offset 22 of the local header, 24 of the central one.
    std::memcpy(bytes.data() + 22, &size, 4);
    // Both callers pass zips of one entry, so the first central header found is that entry's;
    // writing both headers keeps them in agreement, so only the claim itself is tested.
    std::memcpy(bytes.data() + bytes.find("PK\x01\x02") + 24, &size, 4);
}

// A small file whose sheet claims to unpack past any sheet a shop has (as
// deflated zeros can): refused on the claim, before anything is unpacked.
TEST(XlsxZipBomb, AnEntryClaimingToUnpackPastTheLimitIsRefusedUnread) {
    // kSheetA is small; only the claim grows, to (512u << 20) + 1 = 536,870,913 bytes, one past
    // 512 MiB, and the message must name that limit.
    std::string bytes = MakeZip({{"xl/worksheets/sheet1.xml", kSheetA}});
    ClaimSize(bytes, (512u << 20) + 1);
    EXPECT_NE(MessageOf(bytes).find("512 MiB"), std::string::npos) << MessageOf(bytes);
}

// A sheet that unpacks to more than both zip headers claim: refused when the
// data runs past the claim.
TEST(XlsxZipBomb, AnEntryLongerThanItsHeadersSayIsRefused) {
    // A small worksheet followed by 1 MiB of spaces, far over the 100 bytes both headers will
    // claim, must be refused as damaged.
    const std::string content = Worksheet("<row><c><v>1</v></c></row>") + std::string(1 << 20, ' ');
    std::string bytes = MakeZip({{"xl/worksheets/sheet1.xml", content}});
    ClaimSize(bytes, 100);
    EXPECT_NE(MessageOf(bytes).find(kDamaged), std::string::npos) << MessageOf(bytes);
}

// 10000 rows with one shared string: exactly three reports are expected, never falling, starting
// above 0 and ending at 1.0; a callback that returns false ends the read with SheetCancelled.
TEST(XlsxProgress, ReportsGrowingSharesEndingAtOneAndStopsWhenToldTo) {
    std::string rows;
    for (int r = 1; r <= 10000; ++r)
        rows += "<row><c t=\"s\"><v>0</v></c><c><v>" + std::to_string(r) + "</v></c></row>";
    const std::string bytes = OneSheetWorkbook(rows, "<si><t>x</t></si>");
    std::vector<double> shares;
    const Sheet sheet = ReadXlsx(bytes, [&](double share) {
        shares.push_back(share);
        return true;
    });
    EXPECT_EQ(sheet.rows.size(), 10000u);
    ASSERT_EQ(shares.size(), 3u);
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
    EXPECT_GT(shares.front(), 0.0);
    EXPECT_EQ(shares.back(), 1.0);
    EXPECT_THROW(ReadXlsx(bytes, [](double) { return false; }), SheetCancelled);
}

}  // namespace
}  // namespace pos::sheets

namespace pos::sheets {
namespace {

// A number cell is its number, however the writer stored it: Java writers
// store a double's text ("6.90123456789E12", "100.0").
TEST(XlsxNumbers, AWholeNumberIsItsDigitsHoweverItWasStored) {
    // Whole numbers written with an exponent or a ".0" come out as plain digits, so
    // 6.90123456789E12 is 6,901,234,567,890; values with a fraction, such as 12.5 and 1.0E-2, stay
    // as stored, and so does 1.0E16, which has more than 15 digits.
    const std::pair<const char*, const char*> cases[] = {
        {"6.90123456789E12", "6901234567890"},
        {"6901234567890", "6901234567890"},
        {"100.0", "100"},
        {"-2.0", "-2"},
        {"1E+3", "1000"},
        {"12.5", "12.5"},
        {"1.0E-2", "1.0E-2"},
        {"1.0E16", "1.0E16"},  // past a spreadsheet's 15 digits: as stored
    };
    std::string rows;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        rows += "<row r=\"" + std::to_string(i + 1) + "\"><c r=\"A" + std::to_string(i + 1) +
                "\" t=\"n\"><v>" + cases[i].first + "</v></c></row>";
    const Sheet sheet = ReadXlsx(OneSheetWorkbook(rows));
    ASSERT_EQ(sheet.rows.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(sheet.rows[i].cells, std::vector<std::string>{cases[i].second}) << cases[i].first;
}

// B1 has a formula and no stored value, so it reads as "" and its 0-based column 1 is listed; C1's
// stored 6 is used. Row 2 holds only such a formula: its cells are empty, yet the row is kept with
// column 3 for D.
TEST(XlsxFormulas, AFormulaWithoutAStoredResultIsMarked) {
    const Sheet sheet = ReadXlsx(OneSheetWorkbook(
        "<row r=\"1\"><c r=\"A1\"><v>2</v></c><c r=\"B1\"><f>A1*2</f></c>"
        "<c r=\"C1\"><f>A1*3</f><v>6</v></c></row><row r=\"2\"><c r=\"D2\"><f>A1</f></c></row>"));
    EXPECT_EQ(CellsOf(sheet), (Cells{{"2", "", "6"}, {}}));
    EXPECT_EQ(sheet.rows[0].formulasWithoutResult, std::vector<std::size_t>{1});
    EXPECT_EQ(sheet.rows[1].formulasWithoutResult, std::vector<std::size_t>{3});
}

TEST(XlsxSheets, TheSheetNamedIsReadAndTheNamesListed) {
    ZipEntries entries = {
        {"_rels/.rels", kPackageRels},
        {"xl/workbook.xml", Workbook("<sheet name=\"说明\" sheetId=\"1\" r:id=\"rId1\"/>"
                                     "<sheet name=\"商品\" sheetId=\"2\" r:id=\"rId2\"/>")},
        {"xl/_rels/workbook.xml.rels",
         Relationships(Rel("rId1", "worksheet", "worksheets/sheet1.xml") +
                       Rel("rId2", "worksheet", "worksheets/sheet2.xml"))},
        {"xl/worksheets/sheet1.xml", Worksheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>")},
        {"xl/worksheets/sheet2.xml",
         "<worksheet xmlns=\"" + kMain +
             "\"><sheetData><row r=\"3\"><c r=\"B3\"><v>2</v></c></row></sheetData>"
             "<mergeCells><mergeCell ref=\"B3:D3\"/><mergeCell ref=\"bad\"/></mergeCells>"
             "</worksheet>"}};
    const std::string bytes = MakeZip(entries);
    // Without a name the first listed sheet is read; sheetNames follows workbook order either way.
    const Sheet first = ReadXlsx(bytes);
    EXPECT_EQ(first.name, "说明");
    EXPECT_EQ(first.sheetNames, (std::vector<std::string>{"说明", "商品"}));
    // The third argument picks a sheet by name; {} leaves progress unset.
    const Sheet goods = ReadXlsx(bytes, {}, "商品");
    EXPECT_EQ(goods.name, "商品");
    EXPECT_EQ(CellsOf(goods), (Cells{{"", "2"}}));
    // "B3:D3" gives firstLine 3 and columns 1 to 3, counted from 0 for A; the merge "bad" names no
    // cells and is left out, so only one remains.
    ASSERT_EQ(goods.merged.size(), 1u);
    EXPECT_EQ(goods.merged[0].firstLine, 3u);
    EXPECT_EQ(goods.merged[0].firstColumn, 1u);
    EXPECT_EQ(goods.merged[0].lastColumn, 3u);
    try {
        ReadXlsx(bytes, {}, "价格");
        ADD_FAILURE() << "read a sheet that is not there";
    } catch (const SheetError& e) {
        // A missing name is refused with this exact message, which lists the names the workbook
        // has, in workbook order.
        EXPECT_EQ(std::string(e.what()),
                  "这个工作簿里没有名为“价格”的工作表；它有 “说明”、“商品”。");
    }
}

// An OpenDocument sheet renamed to .xlsx, and an old Excel file: advice that works.
TEST(XlsxOtherWorkbooks, AreNamedWithWhatToDo) {
    const ZipEntries ods = {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                            {"content.xml", "<office:document-content/>"},
                            {"META-INF/manifest.xml", "<manifest/>"}};
    // The OpenDocument zip is read once with storeFirst set and once without; both must be named
    // as OpenDocument with the advice to save as .xlsx or CSV, never as damaged.
    for (const std::string& bytes : {MakeZip(ods, /*storeFirst=*/true), MakeZip(ods)}) {
        const std::string message = MessageOf(bytes);
        EXPECT_NE(message.find("OpenDocument 表格（.ods）"), std::string::npos) << message;
        EXPECT_NE(message.find("另存为“Excel 工作簿（.xlsx）”或 CSV"), std::string::npos);
        EXPECT_EQ(message.find("已损坏"), std::string::npos) << message;
    }
    // The old Excel bytes, padded with 500 NULs, must be named as old .xls with the same advice.
    const std::string xls = MessageOf("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + std::string(500, '\0'));
    EXPECT_NE(xls.find("旧版 Excel（.xls）"), std::string::npos) << xls;
    EXPECT_NE(xls.find("另存为“Excel 工作簿（.xlsx）”或 CSV"), std::string::npos) << xls;
}

}  // namespace
}  // namespace pos::sheets
