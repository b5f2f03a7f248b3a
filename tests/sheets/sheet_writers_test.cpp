// Writing CSV and .xlsx files: the exact CSV bytes, what reads back from
// each format, and that a failed write leaves no file and no half file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/money.h"
#include "common/number_text.h"
#include "sheets/sheet_file.h"
#include "sheets/sheet_names.h"
#include "sheets/zip_maker.h"
#include "support/ordinary_user.h"
#include "support/temp_dir.h"

namespace pos::sheets {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::TempDir;

// Text gives a cell whose second field is false; Number sets it true, and such a cell's text must
// read as a plain number or the write throws std::invalid_argument.
Cell Text(std::string text) {
    return Cell{std::move(text), false};
}
Cell Number(std::string text) {
    return Cell{std::move(text), true};
}

// Only file names, not full paths, and sorted because directory_iterator gives no set order; one
// level only, so anything inside a subfolder is not listed.
std::vector<fs::path> FilesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files.push_back(entry.path().filename());
    std::sort(files.begin(), files.end());
    return files;
}

// Texts that need care in either format, in one row.
const std::vector<std::string> kAwkwardTexts = {
    "可口可乐", "a,b",    "say \"hi\"", "two\nlines",  "cr\r\nlf", " lead",
    "trail ",   "\tTab",  "=1+2",       "_x0041_",     "ctl\x01",  "",
    "plain",    "a&b<c>", "😀",          "\xEF\xBF\xBE"};

// The expected bytes: a UTF-8 BOM first, CR LF after every row, and quotes only around cells
// holding a comma, a quote (doubled inside), a line break, or a leading or trailing space or tab;
// the break inside "a\nb" stays a bare LF, "-1e3" is written as given, and the empty last cell
// leaves nothing before CR LF.
TEST(CsvWriting, QuotesOnlyWhereNeededWithBomAndCrLf) {
    TempDir dir;
    WriteCsv(dir / "goods.csv", {{Text("code"), Text("name"), Text("price")},
                                 {Text("001"), Text("Cola, \"big\""), Number("3.50")},
                                 {Text(" x"), Text("a\nb"), Number("-1e3")},
                                 {Text("\tt"), Text("y "), Text("")}});
    EXPECT_EQ(ReadBytes(dir / "goods.csv"),
              "\xEF\xBB\xBF"
              "code,name,price\r\n"
              "001,\"Cola, \"\"big\"\"\",3.50\r\n"
              "\" x\",\"a\nb\",-1e3\r\n"
              "\"\tt\",\"y \",\r\n");
}

// WriteSheetFile picks the format from the extension; a CSV file has room for one sheet, so only
// the rows of the one given matter here.
TEST(CsvWriting, ReadsBackCellForCellWhateverTheTextHolds) {
    TempDir dir;
    CellRow awkward;
    for (const std::string& t : kAwkwardTexts)
        awkward.push_back(Text(t));
    // The awkward row first: its tab must not make the file read as tab separated.
    WriteSheetFile(dir / "goods.csv", {{"ignored", {awkward, {Text("1"), Number("12.34")}}}});
    const Sheet sheet = ReadSheetFile(dir / "goods.csv");
    ASSERT_EQ(sheet.rows.size(), 2u);
    // Every awkward text comes back unchanged: spaces and the tab kept, "=1+2" read as plain text,
    // the control byte and the empty cell in their places.
    EXPECT_EQ(sheet.rows[0].cells, kAwkwardTexts);
    EXPECT_EQ(sheet.rows[1].cells, (std::vector<std::string>{"1", "12.34"}));
    EXPECT_EQ(sheet.rows[1].line, 4u);  // the row before spans three lines
}

TEST(XlsxWriting, ReadsBackTextsGapsAndRowsOfTheFirstSheet) {
    TempDir dir;
    CellRow awkward;
    for (const std::string& t : kAwkwardTexts)
        awkward.push_back(Text(t));
    const std::vector<NamedSheet> sheets = {
        {"商品", {awkward, {}, {Text("a"), Text(""), Text(""), Number("7")}}},
        {"Second", {{Text("not this one")}}}};
    WriteSheetFile(dir / "goods.XLSX", sheets);
    const Sheet sheet = ReadSheetFile(dir / "goods.XLSX");
    ASSERT_EQ(sheet.rows.size(), 2u);
    // The empty text before the last is a gap, read back as "".
    EXPECT_EQ(sheet.rows[0].cells, kAwkwardTexts);
    EXPECT_EQ(sheet.rows[0].line, 1u);
    EXPECT_EQ(sheet.rows[1].cells, (std::vector<std::string>{"a", "", "", "7"}));
    EXPECT_EQ(sheet.rows[1].line, 3u);
}

// Amounts written as numbers come back as the same double, whose shortest
// text and amount are what was written.
TEST(XlsxWriting, NumbersReadBackAsTheSameAmount) {
    // Each amount is checked three ways: the double read back equals the one parsed from the
    // written text, both give the same shortest text, and Money made from the double equals Money
    // parsed from the text; the list takes in negatives, zero, an exponent form and a 15-digit
    // whole number.
    const std::vector<std::string> amounts = {"0.10", "12.34", "99999.99", "-3.5",
                                              "0.07", "8.03",  "0.94",     "1234567.89",
                                              "0",    "-0.01", "1e3",      "123456789012345"};
    CellRow row;
    for (const std::string& a : amounts)
        row.push_back(Number(a));
    TempDir dir;
    WriteXlsx(dir / "amounts.xlsx", {{"Amounts", {row}}});
    const Sheet sheet = ReadSheetFile(dir / "amounts.xlsx");
    ASSERT_EQ(sheet.rows.size(), 1u);
    ASSERT_EQ(sheet.rows[0].cells.size(), amounts.size());
    for (std::size_t i = 0; i < amounts.size(); ++i) {
        const std::string& back = sheet.rows[0].cells[i];
        const auto written = ParseFloat(amounts[i]);
        const auto read = ParseFloat(back);
        ASSERT_TRUE(read.has_value()) << amounts[i] << " came back as " << back;
        EXPECT_EQ(*read, *written) << amounts[i] << " came back as " << back;
        EXPECT_EQ(ShortestText(*read), ShortestText(*written)) << amounts[i];
        EXPECT_EQ(Money::FromDouble(*read), Money::Parse(amounts[i]).value()) << amounts[i];
    }
}

struct NameCase {
    std::vector<std::string> given;
    std::vector<std::string> expected;
};

class SheetNames : public testing::TestWithParam<NameCase> {};

// ExcelSheetNames is checked directly, then the same names go through WriteXlsx and must come back
// from the file's own list of sheets.
TEST_P(SheetNames, AreMadeValidForExcelAndWrite) {
    const NameCase& c = GetParam();
    EXPECT_EQ(ExcelSheetNames(c.given), c.expected);
    std::vector<NamedSheet> sheets;
    for (const std::string& name : c.given)
        sheets.push_back({name, {{Text("on " + name)}}});
    TempDir dir;
    WriteXlsx(dir / "names.xlsx", sheets);
    EXPECT_EQ(ReadSheetFile(dir / "names.xlsx").sheetNames, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SheetNames,
    testing::Values(NameCase{{"", "商品"}, {"Sheet1", "商品"}},
                    NameCase{{"a[b]:c*?/\\d"}, {"a_b__c____d"}},
                    NameCase{{std::string(40, 'x')}, {std::string(31, 'x')}},
                    NameCase{{"销售明细销售明细销售明细销售明细销售明细销售明细销售明细销售明细"},
                             {"销售明细销售明细销售明细销售明细销售明细销售明细销售明细销售明"}},
                    NameCase{{"'quoted'", "''"}, {"quoted", "Sheet2"}},
                    NameCase{{"A&B \"x\" <y>"}, {"A&B \"x\" <y>"}},
                    NameCase{{"Goods", "goods", "GOODS"}, {"Goods", "goods (2)", "GOODS (3)"}},
                    NameCase{{std::string(31, 'y'), std::string(31, 'y')},
                             {std::string(31, 'y'), std::string(27, 'y') + " (2)"}}));

// A missing folder is not created: each refusal names the file and says it does not exist, and the
// temp folder stays empty for both formats.
TEST(SheetWriting, AFileThatCannotBeWrittenIsASheetErrorNamingItAndNothingIsLeft) {
    TempDir dir;
    const fs::path missing = dir / "no such folder" / "goods.csv";
    for (const fs::path& file : {missing, missing.parent_path() / "goods.xlsx"}) {
        try {
            WriteSheetFile(file, {{"Goods", {{Text("x")}}}});
            ADD_FAILURE() << "wrote into a missing folder";
        } catch (const SheetError& e) {
            EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("不存在"), std::string::npos) << e.what();
        }
    }
    EXPECT_TRUE(FilesIn(dir.Path()).empty());

    // A folder where the file should be stays a folder, and nothing is beside it.
    fs::create_directory(dir / "goods.xlsx");
    fs::create_directory(dir / "goods.csv");
    // A folder with the target's name makes the write fail as a SheetError; the folder must stay a
    // folder, and the listing of exactly the two folders shows no temporary file was left beside
    // them.
    EXPECT_THROW(WriteSheetFile(dir / "goods.xlsx", {{"Goods", {{Text("x")}}}}), SheetError);
    EXPECT_THROW(WriteSheetFile(dir / "goods.csv", {{"Goods", {{Text("x")}}}}), SheetError);
    EXPECT_TRUE(fs::is_directory(dir / "goods.xlsx"));
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<fs::path>{"goods.csv", "goods.xlsx"}));
}

// The folder is set to 0755: group and others may read and enter it but not write into it.
TEST(SheetWriting, AFolderTheUserMayNotWriteIsRefusedAsSuch) {
    TempDir dir;
    fs::permissions(dir.Path(), fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec);
    const fs::path file = dir / "goods.csv";
    // The lambda's result comes back: 1 means a write got through, 2 a refusal whose text lacks
    // "没有权限", 0 both formats refused as expected.
    const int result = test::RunAsOrdinaryUser([&] {
        for (const fs::path& target : {file, dir / "goods.xlsx"}) {
            try {
                WriteSheetFile(target, {{"Goods", {{Text("x")}}}});
                return 1;
            } catch (const SheetError& e) {
                if (std::string(e.what()).find("没有权限") == std::string::npos)
                    return 2;
            }
        }
        return 0;
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(FilesIn(dir.Path()).empty());
}

// The disk fills while the file is written (a file size limit stands in for
// it, in a child process): the old file stays whole and no part file remains.
TEST(SheetWriting, ADiskThatFillsMidwayLeavesTheOldFileWhole) {
    // 20000 rows make files far beyond the 16 KiB (16 << 10 = 16,384 bytes) limit set in the
    // child, so each write fails partway.
    TempDir dir;
    std::vector<CellRow> rows;
    for (int i = 0; i < 20000; ++i)
        rows.push_back({Text("goods " + std::to_string(i)), Number(std::to_string(i) + ".25")});
    for (const char* name : {"goods.csv", "goods.xlsx"}) {
        const fs::path file = dir / name;
        // The old file is written in the parent, under no size limit, so there is a whole file to
        // keep.
        WriteSheetFile(file, {{"Old", {{Text("old")}}}});
        const std::string old = ReadBytes(file);

        // The limit is set only in the forked child, so the parent and the other tests keep
        // writing normally.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{16 << 10, 16 << 10};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            // Exit codes: 0 a SheetError naming the file, 1 the write succeeded, 2 a SheetError
            // without the file's path, 3 any other exception; the child leaves through _exit so no
            // destructor or gtest teardown of the copied process runs.
            int code = 0;
            try {
                WriteSheetFile(file, {{"New", rows}});
                code = 1;
            } catch (const SheetError& e) {
                code = std::string(e.what()).find(file.string()) == std::string::npos ? 2 : 0;
            } catch (...) {
                code = 3;
            }
            ::_exit(code);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child ended by a signal has not exited, so an unignored SIGXFSZ or a crash fails here.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << name << ": 1 wrote, 2 no file name, 3 other error";
        EXPECT_TRUE(ReadBytes(file) == old) << name << ": the old file changed";
    }
    // Only the two target files may be there: no temporary part file may remain.
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<fs::path>{"goods.csv", "goods.xlsx"}));
}

// The test expects 0644, what a new file gets under umask 022 when group and other write are
// cleared from 0666; the old umask is restored so later tests are unaffected.
TEST(SheetWriting, ANewFileGetsTheUsualModesAndReplacesTheOld) {
    TempDir dir;
    const mode_t old = ::umask(022);
    WriteSheetFile(dir / "goods.csv", {{"Goods", {{Text("first")}}}});
    WriteSheetFile(dir / "goods.xlsx", {{"Goods", {{Text("first")}}}});
    ::umask(old);
    for (const char* name : {"goods.csv", "goods.xlsx"}) {
        struct stat info {};
        ASSERT_EQ(::stat((dir / name).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0644u) << name;
        // The second write must replace the first, and the final listing shows it left no extra
        // file.
        WriteSheetFile(dir / name, {{"Goods", {{Text("second")}}}});
        EXPECT_EQ(ReadSheetFile(dir / name).rows.at(0).cells.at(0), "second") << name;
    }
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<fs::path>{"goods.csv", "goods.xlsx"}));
}

// A 32768-character text in row 2, column 2 (both counted from 1) is one past the limit; the
// message must name both, and no file may be left.
TEST(SheetWriting, CellsExcelCannotHoldAreASheetErrorAndWriteNothing) {
    TempDir dir;
    const fs::path file = dir / "goods.xlsx";
    try {
        WriteXlsx(file, {{"Goods", {{Text("ok")}, {Text("x"), Text(std::string(32768, 'a'))}}}});
        ADD_FAILURE() << "a cell of 32768 characters was written";
    } catch (const SheetError& e) {
        EXPECT_NE(std::string(e.what()).find("第 2 行"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("第 2 列"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(FilesIn(dir.Path()).empty());
}

// Excel counts a cell's characters as UTF-16 units: a Chinese character is
// one (however many bytes), one past U+FFFF two.
TEST(XlsxWriting, ACellHoldsExcelsLimitOf32767CharactersCountedAsExcelDoes) {
    // Counts are in UTF-16 units: 32767 汉 are 32767 units though 98,301 bytes, so they fit; 16383
    // emoji are 32766 units and one more "a" makes 32767, so that fits; 16384 emoji make 32768
    // units and 32768 汉 make 32768, so both are refused.
    struct Case {
        std::string text;
        bool fits;
    };
    auto times = [](int n, const std::string& s) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += s;
        return out;
    };
    const Case cases[] = {
        {times(32767, "汉"), true},
        {times(16383, "😀") + "a", true},
        {times(16384, "😀"), false},
        {times(32768, "汉"), false},
    };
    // A fresh folder per case lets the emptiness check after a refusal see only that case's
    // output.
    for (const Case& c : cases) {
        TempDir dir;
        const fs::path file = dir / "long.xlsx";
        try {
            WriteXlsx(file, {{"Goods", {{Text(c.text)}}}});
            EXPECT_TRUE(c.fits) << c.text.size() << " bytes were written";
            EXPECT_EQ(ReadSheetFile(file).rows.at(0).cells.at(0), c.text);
        } catch (const SheetError& e) {
            EXPECT_FALSE(c.fits) << c.text.size() << " bytes: " << e.what();
            EXPECT_TRUE(FilesIn(dir.Path()).empty());
        }
    }
}

// Each bad cell must throw std::invalid_argument, not SheetError, in both formats: a comma
// decimal, an empty number, one past the range of a double, a leading space, "nan", text that is
// not valid UTF-8, and text with a NUL kept by the length-3 constructor.
TEST(SheetWriting, CellsThatAreNoTextOrNumberAreTheCallersFault) {
    TempDir dir;
    const std::vector<Cell> bad = {Number("12,5"),
                                   Number(""),
                                   Number("1e999"),
                                   Number(" 1"),
                                   Number("nan"),
                                   Text("\xC0\xAF"),
                                   Text(std::string("a\0b", 3))};
    for (const Cell& cell : bad) {
        for (const char* name : {"bad.csv", "bad.xlsx"}) {
            EXPECT_THROW(WriteSheetFile(dir / name, {{"Bad", {{Text("ok"), cell}}}}),
                         std::invalid_argument)
                << name << " " << cell.text;
        }
    }
    EXPECT_TRUE(FilesIn(dir.Path()).empty());
}

// A missing file with a Chinese name and a folder given as a file must each fail as a SheetError
// whose text holds the path as given.
TEST(SheetFileReading, AFileThatCannotBeReadIsASheetErrorNamingIt) {
    TempDir dir;
    const fs::path missing = dir / "缺少.csv";
    for (const fs::path& file : {missing, dir.Path()}) {
        try {
            ReadSheetFile(file);
            ADD_FAILURE() << file << " was read";
        } catch (const SheetError& e) {
            EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace pos::sheets
