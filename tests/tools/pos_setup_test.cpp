#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <set>

#include "common/gbk.h"
#include "data/database_error.h"
#include "data/ini_file.h"
#include "data/query.h"
#include "data/station_settings.h"
#include "support/station_folder_fixture.h"
#include "support/temp_dir.h"

namespace pos {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::TempDir;

int RunSetup(const std::string& args, const fs::path& cwd = fs::current_path()) {
    std::string command =
        "cd '" + cwd.string() + "' && " + std::string(POS_SETUP_EXE) + " " + args + " >/dev/null 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(PosSetup, CreatesAStationFolderThatOpens) {
    TempDir tmp;
    fs::path dir = tmp / "shop";
    // A folder named relative to where the tool runs, as ./run does it.
    ASSERT_EQ(RunSetup("shop", tmp.Path()), 0);
    for (const char* name : {"setup.ini", "J3001997.mdb", "LXdata.mdb", "lpt1"}) {
        EXPECT_TRUE(fs::exists(dir / name)) << name;
    }
    EXPECT_EQ(fs::file_size(dir / "lpt1"), 0u);
    // setup.ini is GBK and names the shop.
    std::string ini = ReadFileBytes(dir / "setup.ini");
    EXPECT_FALSE(IsValidUtf8(ini));
    EXPECT_NE(ini.find(ToGbk("Name=恒远超市")), std::string::npos);
    StationSettings settings = LoadStationSettings(IniFile(FindSettingsFile(dir)));
    EXPECT_EQ(settings.CompanyName, "恒远超市");

    data::StationDatabases dbs;
    data::OpenStationDatabases(dbs, dir);
    data::Query q(dbs.sales);
    for (auto [table, rows] : {std::pair{"Ticknum", 1}, {"login", 2}, {"UTemp", 1}}) {
        q.SetSql(std::string("select * from ") + table);
        q.Open();
        EXPECT_EQ(q.RecordCount(), rows) << table;
    }
    q.SetSql("select * from goods");
    EXPECT_THROW(q.Open(), data::DatabaseError);  // goods live in the other file
}

TEST(PosSetup, RefusesToOverwriteAndSaysWhy) {
    TempDir tmp;
    fs::path dir = tmp / "shop";
    fs::create_directories(dir);
    std::ofstream(dir / "LXDATA.MDB") << "old sales";
    std::string command = std::string(POS_SETUP_EXE) + " " + dir.string() + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buf[256];
    while (fgets(buf, sizeof buf, pipe) != nullptr)
        output += buf;
    int status = pclose(pipe);
    EXPECT_NE(WEXITSTATUS(status), 0);
    EXPECT_NE(output.find("LXDATA.MDB"), std::string::npos) << output;
    EXPECT_EQ(ReadFileBytes(dir / "LXDATA.MDB"), "old sales");
    EXPECT_FALSE(fs::exists(dir / "setup.ini"));
    EXPECT_FALSE(fs::exists(dir / "J3001997.mdb"));
    EXPECT_NE(RunSetup(""), 0);  // no folder named: usage
}

TEST(PosSetup, DemoGoodsHaveBarcodesAndScaleGoods) {
    test::StationFolder folder(/*demo=*/true);
    data::Query q(folder.Goods());
    q.SetSql("select * from goods");
    q.Open();
    EXPECT_GE(q.RecordCount(), 200);
    int scaleGoods = 0;
    std::set<std::string> ids;
    for (; !q.Eof(); q.Next()) {
        std::string id = q.FieldByName("GoodsID").AsText();
        ids.insert(id);
        if (id.size() == 7 && id.rfind("99", 0) == 0)
            ++scaleGoods;
        EXPECT_GT(q.FieldByName("Price1").AsMoney(), q.FieldByName("Price").AsMoney()) << id;
    }
    EXPECT_EQ(ids.size(), static_cast<std::size_t>(q.RecordCount()));  // keys are unique
    EXPECT_GE(scaleGoods, 5);
    q.SetSql(
        "select a.GoodsID, count(*) as n from GoodsIDList a group by a.GoodsID order by n desc");
    q.Open();
    ASSERT_GT(q.RecordCount(), 1);
    EXPECT_GE(q.FieldByName("n").AsInteger(), 3);
    // Every extra barcode belongs to an existing article.
    q.SetSql("select * from GoodsIDList");
    q.Open();
    for (; !q.Eof(); q.Next())
        EXPECT_TRUE(ids.count(q.FieldByName("GoodsID").AsText()));
}

}  // namespace
}  // namespace pos
