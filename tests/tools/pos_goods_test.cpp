// pos-goods, the goods file in and out of spreadsheets for scripts, run as the
// program it is.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "backoffice/back_office_rows.h"
#include "support/station_folder_fixture.h"

namespace pos {
namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string output;  // standard output and error together
};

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
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string Quoted(const fs::path& p) {
    return "'" + p.string() + "'";
}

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
        {"", "no command given"},
        {"frobnicate a b", "unknown command frobnicate"},
        {"import " + Quoted(list), "import takes two operands, FILE DIR"},
        {"export " + dir, "export takes two operands, DIR FILE"},
        {"export " + dir + " " + Quoted(out) + " extra", "export takes two operands"},
        {"import " + Quoted(list) + " " + dir + " --everything", "unknown option --everything"},
        {"export " + dir + " " + Quoted(out) + " --replace", "belong to import"},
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
    for (const char* option : {"import", "export", "--replace", "--valid-rows-only", "商品编码"})
        EXPECT_NE(help.output.find(option), std::string::npos) << option;
}

TEST(PosGoods, RejectedRowsAreListedAndNothingIsImportedUnlessAsked) {
    test::StationFolder station;
    const fs::path list = station.Dir() / "goods.csv";
    std::ofstream(list) << "商品编码,品名规格,单位,售价\nB1,苹果,斤,5\nB2,梨,斤,1;5\n";
    const std::string args = "import " + Quoted(list) + " " + Quoted(station.Dir());
    Outcome refused = Goods(args);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.output.find(list.string() + ": 第 3 行：售价“1;5”不是金额"),
              std::string::npos)
        << refused.output;
    EXPECT_NE(refused.output.find("nothing imported"), std::string::npos);
    EXPECT_EQ(test::CountRows(station.Goods(), "Goods"), 0);

    Outcome taken = Goods(args + " --valid-rows-only");
    EXPECT_EQ(taken.status, 0) << taken.output;
    EXPECT_NE(taken.output.find("imported 1 goods: 1 added, 0 updated, 1 rows left out"),
              std::string::npos)
        << taken.output;
    EXPECT_EQ(test::CountRows(station.Goods(), "Goods"), 1);
}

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
    EXPECT_FALSE(fs::exists(elsewhere / "J3001997.mdb"));  // no goods file is made
}

TEST(PosGoods, AnExportedGoodsFileImportsIntoAnotherStation) {
    test::StationFolder shop(/*demo=*/true);
    test::StationFolder other;
    const fs::path file = shop.Dir() / "goods.xlsx";
    Outcome exported = Goods("export " + Quoted(shop.Dir()) + " " + Quoted(file));
    ASSERT_EQ(exported.status, 0) << exported.output;
    const int goods = test::CountRows(shop.Goods(), "Goods");
    EXPECT_NE(exported.output.find("exported " + std::to_string(goods) + " goods"),
              std::string::npos);
    Outcome imported = Goods("import " + Quoted(file) + " " + Quoted(other.Dir()) + " --replace");
    ASSERT_EQ(imported.status, 0) << imported.output;
    EXPECT_EQ(test::CountRows(other.Goods(), "Goods"), goods);
    EXPECT_EQ(test::CountRows(other.Goods(), "GoodsIDList"),
              test::CountRows(shop.Goods(), "GoodsIDList"));
}

}  // namespace
}  // namespace pos
