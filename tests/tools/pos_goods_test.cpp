// pos-goods, the goods file in and out of spreadsheets for scripts, run as the
// program it is.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "backoffice/back_office_rows.h"
#include "common/gbk.h"
#include "support/station_folder_fixture.h"

namespace pos {
namespace {

namespace fs = std::filesystem;

// status stays -1 when the program could not be started or did not exit normally.
struct Outcome {
    int status = -1;
    std::string output;  // standard output and error together
};

// Runs pos-goods through the shell with args taken as they are, so any path must already be quoted
// by Quoted. Standard error is merged into standard output, everything is read until end of file,
// and the wait status from pclose gives the exit code.
Outcome Goods(const std::string& args) {
    std::string command = std::string(POS_GOODS_EXE) + " " + args + " 2>&1";
    Outcome run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.output.append(buffer, n);
    int status = ::pclose(pipe);
    // A run that ended on a signal reports -1, which is none of the codes 0, 1 or 2 that the tests
    // expect.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string Quoted(const fs::path& p) {
    // Single quotes keep paths with spaces or Chinese characters as one shell word.
    return "'" + p.string() + "'";
}

// A wrong command line exits with 2 and a message that points to --help, and writes nothing:
// out.csv is never made and the goods table stays empty. --help exits with 0 and mentions each
// option and the exit codes (退出码).
TEST(PosGoods, AWrongCommandLineSaysWhatIsWrongAndTouchesNothing) {
    test::StationFolder station;
    const fs::path list = station.Dir() / "goods.csv";
    std::ofstream(list) << "商品编码,品名规格,单位,售价\nB1,苹果,斤,5\n";
    const fs::path out = station.Dir() / "out.csv";
    const std::string dir = Quoted(station.Dir());
    struct Case {
        std::string args;
        const char* says;
    } cases[] = {
        {"", "没有给出命令"},
        {"frobnicate a b", "不认识的命令 frobnicate"},
        {"import " + Quoted(list), "import 需要两个参数：文件 目录"},
        {"export " + dir, "export 需要两个参数：目录 文件"},
        {"export " + dir + " " + Quoted(out) + " extra", "export 需要两个参数"},
        {"import " + Quoted(list) + " " + dir + " --everything", "不认识的选项 --everything"},
        {"export " + dir + " " + Quoted(out) + " --replace", "只用于 import"},
        {"export " + dir + " " + Quoted(out) + " --encoding big5",
         "--encoding 只能是 gbk 或 utf-8"},
        {"import " + Quoted(list) + " " + dir + " --encoding gbk", "--encoding 只用于 export"},
        {"import " + Quoted(list) + " " + dir + " --sheet 商品", "--sheet 只用于 .xlsx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        Outcome run = Goods(c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("--help"), std::string::npos) << run.output;
    }
    EXPECT_FALSE(fs::exists(out));
    EXPECT_EQ(test::CountRows(station.Goods(), "Goods"), 0);
    Outcome help = Goods("--help");
    EXPECT_EQ(help.status, 0);
    for (const char* option : {"用法", "import", "export", "--replace", "--valid-rows-only",
                               "--sheet", "--encoding gbk", "商品编码", "退出码"})
        EXPECT_NE(help.output.find(option), std::string::npos) << option;
}

// A price of "1;5" is refused. Without an option the import stops with exit 1 and adds nothing;
// with --valid-rows-only the good row goes in and the refused row is counted.
TEST(PosGoods, RejectedRowsAreListedAndNothingIsImportedUnlessAsked) {
    test::StationFolder station;
    const fs::path list = station.Dir() / "goods.csv";
    std::ofstream(list) << "商品编码,品名规格,单位,售价\nB1,苹果,斤,5\nB2,梨,斤,1;5\n";
    const std::string args = "import " + Quoted(list) + " " + Quoted(station.Dir());
    Outcome refused = Goods(args);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.output.find(list.string() + "：第 3 行：售价“1;5”不是金额"),
              std::string::npos)
        << refused.output;
    EXPECT_NE(refused.output.find("没有导入任何商品"), std::string::npos);
    EXPECT_EQ(test::CountRows(station.Goods(), "Goods"), 0);

    Outcome taken = Goods(args + " --valid-rows-only");
    EXPECT_EQ(taken.status, 0) << taken.output;
    EXPECT_NE(taken.output.find("成功导入 1 个商品：新增 1 个，更新 0 个；有问题的 1 行没有导入"),
              std::string::npos)
        << taken.output;
    EXPECT_EQ(test::CountRows(station.Goods(), "Goods"), 1);
}

// Unusable files make the program exit with 1, with a message naming the file that is at fault. In
// the second and third cases the folder has no J3001997.mdb, so that name is reported.
TEST(PosGoods, FilesThatCannotBeUsedEndWithOneAndChangeNothing) {
    test::StationFolder station;
    test::TempDir elsewhere;
    struct Case {
        std::string args;
        const char* says;
    } cases[] = {
        {"import " + Quoted(elsewhere / "missing.csv") + " " + Quoted(station.Dir()),
         "missing.csv"},
        {"import " + Quoted(elsewhere / "x.csv") + " " + Quoted(elsewhere.Path()), "J3001997.mdb"},
        {"export " + Quoted(elsewhere.Path()) + " " + Quoted(elsewhere / "out.csv"),
         "J3001997.mdb"},
        {"export " + Quoted(station.Dir()) + " " + Quoted(elsewhere / "no" / "such" / "out.xlsx"),
         "out.xlsx"},
    };
    std::ofstream(elsewhere / "x.csv") << "商品编码,品名规格,单位,售价\nB1,苹果,斤,5\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        Outcome run = Goods(c.args);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    }
    EXPECT_FALSE(fs::exists(elsewhere / "out.csv"));
    // The failed runs create neither the output file nor a goods database in the folder they were
    // pointed at.
    EXPECT_FALSE(fs::exists(elsewhere / "J3001997.mdb"));  // no goods file is made
}

// A demo station is exported to .xlsx and imported with --replace into an empty station. The goods
// and the extra barcode rows (GoodsIDList) must arrive in the same numbers.
TEST(PosGoods, AnExportedGoodsFileImportsIntoAnotherStation) {
    test::StationFolder shop(/*demo=*/true);
    test::StationFolder other;
    const fs::path file = shop.Dir() / "goods.xlsx";
    Outcome exported = Goods("export " + Quoted(shop.Dir()) + " " + Quoted(file));
    ASSERT_EQ(exported.status, 0) << exported.output;
    const int goods = test::CountRows(shop.Goods(), "Goods");
    // The export reports the number of goods it wrote, which must match the source station's
    // table.
    EXPECT_NE(exported.output.find("已导出 " + std::to_string(goods) + " 个商品"),
              std::string::npos);
    Outcome imported = Goods("import " + Quoted(file) + " " + Quoted(other.Dir()) + " --replace");
    ASSERT_EQ(imported.status, 0) << imported.output;
    EXPECT_EQ(test::CountRows(other.Goods(), "Goods"), goods);
    EXPECT_EQ(test::CountRows(other.Goods(), "GoodsIDList"),
              test::CountRows(shop.Goods(), "GoodsIDList"));
}

// Columns the station has no place for are named before anything is written.
TEST(PosGoods, NamesTheUnusedColumnsAndReadsTheSheetAsked) {
    // 商品条码 fills Code, as the count below shows, while 规格 and 会员价 have no place and are listed.
    test::StationFolder station;
    const fs::path list = station.Dir() / "goods.csv";
    std::ofstream(list) << "商品编码,商品条码,商品名称,规格,单位,售价,会员价\n"
                           "B1,6901234567890,奶糖,500g,袋,5,4.5\n";
    Outcome run = Goods("import " + Quoted(list) + " " + Quoted(station.Dir()));
    EXPECT_EQ(run.status, 0) << run.output;
    const std::size_t unused = run.output.find("未使用的列：规格、会员价");
    EXPECT_NE(unused, std::string::npos) << run.output;
    // The list of unused columns must come before the success message.
    EXPECT_LT(unused, run.output.find("成功导入 1 个商品")) << run.output;
    EXPECT_EQ(test::CountRows(station.Goods(), "Goods where Code = '6901234567890'"), 1);

    // An exported workbook's sheet is 商品; another name is refused with the names it has.
    const fs::path book = station.Dir() / "goods.xlsx";
    // This export of a one-item station is the workbook used by the --sheet cases.
    ASSERT_EQ(Goods("export " + Quoted(station.Dir()) + " " + Quoted(book)).status, 0);
    test::StationFolder other;
    // An unknown sheet name gives exit 1 and a message listing the sheets the workbook has.
    Outcome wrong = Goods("import " + Quoted(book) + " " + Quoted(other.Dir()) + " --sheet 价格");
    EXPECT_EQ(wrong.status, 1);
    EXPECT_NE(wrong.output.find("没有名为“价格”的工作表；它有 “商品”"), std::string::npos)
        << wrong.output;
    Outcome right = Goods("import " + Quoted(book) + " " + Quoted(other.Dir()) + " --sheet 商品");
    EXPECT_EQ(right.status, 0) << right.output;
    EXPECT_EQ(test::CountRows(other.Goods(), "Goods"), 1);
}

// Without --encoding the export is UTF-8 with a BOM. The GBK file must equal those bytes with the
// 3-byte BOM removed and the rest converted by ToGbk, so it has no BOM and the same content.
TEST(PosGoods, ExportsCsvInGbkOrUtf8) {
    test::StationFolder station(/*demo=*/true);
    const fs::path gbk = station.Dir() / "gbk.csv";
    const fs::path utf8 = station.Dir() / "utf8.csv";
    ASSERT_EQ(
        Goods("export " + Quoted(station.Dir()) + " " + Quoted(gbk) + " --encoding gbk").status, 0);
    ASSERT_EQ(Goods("export " + Quoted(station.Dir()) + " " + Quoted(utf8)).status, 0);
    const std::string utf8Bytes = test::ReadFileBytes(utf8);
    ASSERT_EQ(utf8Bytes.rfind("\xEF\xBB\xBF", 0), 0u);  // as before: UTF-8 with a BOM
    EXPECT_EQ(test::ReadFileBytes(gbk), ToGbk(utf8Bytes.substr(3)));
}

}  // namespace
}  // namespace pos
