// The words a shop reads when a database file fails: Chinese, naming the file,
// saying what to do, with the engine's own words only as the last line.
#include "data/database_failure_text.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/message_text.h"
#include "support/temp_dir.h"

namespace pos::data {
namespace {

namespace fs = std::filesystem;
using test::HasChinese;
using test::SplitMessage;

// One engine failure and the words the shop must be shown for it.
struct FailureCase {
    const char* name;
    int code;
    const char* file;  // in the station folder
    // Must appear only in the detail line, and exactly as given.
    const char* engineText;
    // Every piece must occur somewhere in the main text.
    std::vector<const char*> says;  // in the main text
};

void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

// Each parameter gets its own temporary station folder, so the copy file made by one case cannot
// leak into the next.
class EngineFailure : public ::testing::TestWithParam<FailureCase> {
protected:
    test::TempDir station;
};

TEST_P(EngineFailure, NamesTheFileSaysWhatToDoAndKeepsTheEnginesWordsForLast) {
    const FailureCase& c = GetParam();
    // An empty sales copy beside the files takes the branch of the advice that tells the shop to
    // copy it back; without it the advice says no copy was found.
    std::ofstream(station / kSalesCopyFileName).flush();  // a shut-down has left its copy
    const fs::path file = station / c.file;
    const std::string statement = "select count(*) from sqlite_master";

    const test::MessageParts text =
        SplitMessage(EngineFailureText(c.code, file, c.engineText, statement));

    // The main text must name the full path, be in Chinese, and keep the engine's words and the
    // statement out of it.
    EXPECT_NE(text.main.find(file.string()), std::string::npos) << text.main;
    EXPECT_TRUE(HasChinese(text.main)) << text.main;
    EXPECT_EQ(text.main.find(c.engineText), std::string::npos) << text.main;
    EXPECT_EQ(text.main.find(statement), std::string::npos) << text.main;
    for (const char* part : c.says)
        EXPECT_NE(text.main.find(part), std::string::npos) << part << " in: " << text.main;
    // The engine's words are the whole detail line; for these codes no statement is appended.
    EXPECT_EQ(text.detail, c.engineText);
}

// The sales file may have an automatic copy to restore from, while the goods case must say there
// is none and point to the shop's own backup; a read-only or permission fault speaks of rights
// rather than damage.
const FailureCase kFailures[] = {
    {"SalesNotADatabase",
     SQLITE_NOTADB,
     "LXdata.mdb",
     "file is not a database",
     {"销售数据文件", "已损坏", "LXdata.bak", "复制为 LXdata.mdb", "LXdata.mdb-wal"}},
    {"SalesCorrupt",
     SQLITE_CORRUPT,
     "LXdata.mdb",
     "database disk image is malformed",
     {"销售数据文件", "已损坏", "LXdata.bak"}},
    {"GoodsCorrupt",
     SQLITE_CORRUPT_INDEX,
     "J3001997.mdb",
     "database disk image is malformed",
     {"商品数据文件", "已损坏", "没有自动副本", "你备份的 J3001997.mdb"}},
    {"SalesFull",
     SQLITE_FULL,
     "LXdata.mdb",
     "database or disk is full",
     {"销售数据文件", "磁盘已满", "腾出空间"}},
    {"SalesReadOnly",
     SQLITE_READONLY,
     "LXdata.mdb",
     "attempt to write a readonly database",
     {"只读", "权限"}},
    {"GoodsBusy",
     SQLITE_BUSY,
     "J3001997.mdb",
     "database is locked",
     {"商品数据文件", "其他程序", "关闭"}},
    {"SalesLockedTable", SQLITE_LOCKED, "LXdata.mdb", "database table is locked", {"其他程序"}},
    {"SalesCannotOpen",
     SQLITE_CANTOPEN,
     "LXdata.mdb",
     "unable to open database file",
     {"无法打开销售数据文件", "文件夹"}},
    {"SalesDiskError",
     SQLITE_IOERR_WRITE,
     "LXdata.mdb",
     "disk I/O error",
     {"磁盘出错", "检查磁盘"}},
    {"GoodsNoPermission", SQLITE_PERM, "J3001997.mdb", "access permission denied", {"权限"}},
    {"CopyBeingWritten",
     SQLITE_FULL,
     "LXdata.bak.partial",
     "database or disk is full",
     {"销售数据副本", "磁盘已满"}},
};

// Each instance is named after its case, as in `Codes/EngineFailure.SalesFull`.
INSTANTIATE_TEST_SUITE_P(Codes, EngineFailure, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// A fault only a maintainer can mend keeps the statement, after the engine's words.
TEST(EngineFailureText, AFaultOfTheProgramKeepsTheStatementInTheDetailLine) {
    // A plain `SQLITE_ERROR` counts as a fault in the program, so the shop is told to contact the
    // maintainer.
    const test::MessageParts text = SplitMessage(EngineFailureText(
        SQLITE_ERROR, "/pos/LXdata.mdb", "no such column: 日期", "select 日期 from tick"));
    EXPECT_NE(text.main.find("销售数据文件 /pos/LXdata.mdb"), std::string::npos) << text.main;
    EXPECT_NE(text.main.find("联系维护人员"), std::string::npos) << text.main;
    EXPECT_EQ(text.main.find("select"), std::string::npos) << text.main;
    // The statement follows the engine's words after a full-width semicolon and a label, so the
    // maintainer sees both on one line.
    EXPECT_EQ(text.detail, "no such column: 日期；语句：select 日期 from tick");
}

TEST(EngineFailureText, WithoutEngineWordsThereIsNoDetailLine) {
    // Called without a statement; with empty engine words there is nothing to detail, so the text
    // stays one line with no detail label.
    const std::string text = EngineFailureText(SQLITE_READONLY, "/pos/LXdata.mdb", "");
    EXPECT_EQ(text.find('\n'), std::string::npos) << text;
    EXPECT_EQ(text.find("详细信息"), std::string::npos) << text;
}

TEST(RestoreAdvice, WithoutACopyOfTheSalesFileSaysSoInsteadOfSendingForIt) {
    test::TempDir station;
    // With no copy present, the advice names the path where the copy would be and gives no copy
    // instruction.
    const std::string advice = RestoreAdvice(station / "LXdata.mdb");
    EXPECT_NE(advice.find("没有找到"), std::string::npos) << advice;
    EXPECT_NE(advice.find((station / "LXdata.bak").string()), std::string::npos) << advice;
    EXPECT_EQ(advice.find("复制为"), std::string::npos) << advice;

    // An empty file is enough: only the copy's presence changes the advice.
    std::ofstream(station / "LXdata.bak").flush();
    const std::string withCopy = RestoreAdvice(station / "LXdata.mdb");
    EXPECT_NE(withCopy.find("上次正常退出时的副本保存在 " + (station / "LXdata.bak").string()),
              std::string::npos)
        << withCopy;
    EXPECT_NE(withCopy.find("再把 LXdata.bak 复制为 LXdata.mdb"), std::string::npos) << withCopy;
}

TEST(DatabaseFileTitle, SaysWhichOfTheStationsFilesItIs) {
    // The file name is matched whatever its case, so an upper-case `.MDB` is still the goods file.
    EXPECT_EQ(DatabaseFileTitle("/pos/LXdata.mdb"), "销售数据文件 /pos/LXdata.mdb");
    EXPECT_EQ(DatabaseFileTitle("/pos/J3001997.MDB"), "商品数据文件 /pos/J3001997.MDB");
    EXPECT_EQ(DatabaseFileTitle("/pos/LXdata.bak"), "销售数据副本 /pos/LXdata.bak");
    EXPECT_EQ(DatabaseFileTitle("/tmp/other.db"), "数据库文件 /tmp/other.db");
    // An empty path yields the generic title alone, with no trailing blank.
    EXPECT_EQ(DatabaseFileTitle(""), "数据库文件");
}

}  // namespace
}  // namespace pos::data
