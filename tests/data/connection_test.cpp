/*
 * Tests opening a station's goods file and sales file as SQLite databases, and the
 * connection-string parsing that names them. A shared `StationFolder` fixture supplies a fresh
 * folder holding both files, and `OpenStationDatabases` fills a `StationDatabases` with one
 * `Connection` per file. Each failure case breaks the folder first, then snapshots every name and
 * byte in it. After the failed open it checks that the open threw a `DatabaseError` worded for the
 * shop, that neither connection stayed open, and that the folder is unchanged.
 */
#include "data/connection.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>

#include "data/database_error.h"
#include "data/query.h"
#include "data/schema.h"
#include "data/station_databases.h"
#include "support/message_text.h"
#include "support/station_folder_fixture.h"

namespace pos::data {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::StationFolder;

// Names go into a sorted set so two listings compare equal whatever order the directory yields
// them in.
std::set<std::string> Listing(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.insert(e.path().filename().string());
    return names;
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    // The temporary stream truncates the file, writes the bytes raw and closes at the end of the
    // statement, so the bytes are on disk before the next line reads them.
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(Connection, DataSourceIsTakenFromTheConnectionString) {
    // The value after "data source" is returned with the blanks around it trimmed, ending at the
    // next semicolon; without that key the result is empty.
    EXPECT_EQ(Connection::DataSourceOf(kGoodsConnectionString), "J3001997.mdb");
    EXPECT_EQ(Connection::DataSourceOf(kSalesConnectionString), "LXdata.mdb");
    EXPECT_EQ(Connection::DataSourceOf("data source = x.db ; Mode=1"), "x.db");
    EXPECT_EQ(Connection::DataSourceOf("Provider=x"), "");
}

TEST(Connection, BothFilesOpenWithWalAndFullSync) {
    StationFolder folder;
    auto& dbs = folder.Databases();
    // Both connections must carry the same journal and sync settings, so one loop checks each.
    for (Connection* c : {&dbs.goods, &dbs.sales}) {
        auto mode = Prepare(c->Handle(), "pragma journal_mode");
        ASSERT_EQ(sqlite3_step(mode.get()), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(mode.get(), 0)), "wal");
        auto sync = Prepare(c->Handle(), "pragma synchronous");
        ASSERT_EQ(sqlite3_step(sync.get()), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(sync.get(), 0), 2);  // FULL
    }
    EXPECT_EQ(dbs.goods.FilePath().filename(), "J3001997.mdb");
}

// Each broken station folder makes the open fail as a whole, leaves every file
// byte for byte as it was, and creates no file.
// The error begins with which of the two files it is and what is wrong with it.
struct BrokenFolder {
    const char* name;
    // Runs on the fresh folder before the snapshot is taken, so the snapshot holds the broken
    // state that must survive the open.
    std::function<void(const fs::path&)> breakIt;
    // Joined to the folder path to build the path that the error text must name.
    const char* file;
    const char* saysFirst;  // before the file's path
    const char* saysAfter;  // right after it
};

// Googletest calls this to print a parameter, so failures show the case name rather than the
// struct's raw bytes.
void PrintTo(const BrokenFolder& c, std::ostream* out) {
    *out << c.name;
}

class FailedOpen : public ::testing::TestWithParam<BrokenFolder> {};

TEST_P(FailedOpen, FailsAsAWholeAndChangesNothing) {
    StationFolder folder;
    GetParam().breakIt(folder.Dir());
    auto before = Listing(folder.Dir());
    std::map<std::string, std::string> bytes;
    for (const auto& name : before) {
        // Only regular files are read for their bytes; a directory put in a file's place is
        // checked through the listing alone.
        if (fs::is_regular_file(folder.Dir() / name))
            bytes[name] = ReadFileBytes(folder.Dir() / name);
    }

    StationDatabases dbs;
    try {
        OpenStationDatabases(dbs, folder.Dir());
        ADD_FAILURE() << "opened";
    } catch (const DatabaseError& e) {
        const test::MessageParts text = test::SplitMessage(e.what());
        const std::string begins = std::string(GetParam().saysFirst) + " " +
                                   (folder.Dir() / GetParam().file).string() + GetParam().saysAfter;
        // An `rfind` anchored at 0 is a starts-with test: the message must open with the file's
        // title, its full path and then the fault.
        EXPECT_EQ(text.main.rfind(begins, 0), 0u) << text.main;
        EXPECT_EQ(text.main.find("sqlite"), std::string::npos) << text.main;
        EXPECT_EQ(text.main.find("select"), std::string::npos) << text.main;
    }
    EXPECT_FALSE(dbs.goods.IsOpen());
    EXPECT_FALSE(dbs.sales.IsOpen());

    // Any file the open created, such as a journal beside a database, would show up here as an
    // extra name.
    EXPECT_EQ(Listing(folder.Dir()), before);
    for (const auto& [name, content] : bytes) {
        EXPECT_EQ(ReadFileBytes(folder.Dir() / name), content) << name;
    }
}

// The last argument names each instance after its case, so a failure reads as, for example,
// `BrokenFolders/FailedOpen.SalesMissing`.
INSTANTIATE_TEST_SUITE_P(
    BrokenFolders, FailedOpen,
    ::testing::Values(
        BrokenFolder{"GoodsMissing", [](const fs::path& d) { fs::remove(d / "J3001997.mdb"); },
                     "J3001997.mdb", "商品数据文件", " 不存在。"},
        BrokenFolder{"SalesMissing", [](const fs::path& d) { fs::remove(d / "LXdata.mdb"); },
                     "LXdata.mdb", "销售数据文件", " 不存在。"},
        BrokenFolder{
            "GoodsNotADatabase",
            [](const fs::path& d) { WriteBytes(d / "J3001997.mdb", std::string(4096, 'x')); },
            "J3001997.mdb", "商品数据文件", " 已损坏或不是数据库文件。"},
        BrokenFolder{"SalesNotADatabase",
                     [](const fs::path& d) {
                         WriteBytes(d / "LXdata.mdb", "Standard Jet DB\0 not sqlite at all");
                     },
                     "LXdata.mdb", "销售数据文件", " 已损坏或不是数据库文件。"},
        BrokenFolder{"SalesEmptyFile", [](const fs::path& d) { WriteBytes(d / "LXdata.mdb", ""); },
                     "LXdata.mdb", "销售数据文件", " 缺少数据表 "},
        BrokenFolder{"GoodsIsADirectory",
                     [](const fs::path& d) {
                         // A directory in the file's place must be reported as not being a file,
                         // not as missing.
                         fs::remove(d / "J3001997.mdb");
                         fs::create_directory(d / "J3001997.mdb");
                     },
                     "J3001997.mdb", "商品数据文件", " 不是一个文件"},
        BrokenFolder{"FilesSwapped",
                     [](const fs::path& d) {
                         // The names are swapped through a third name; the sales path then holds
                         // the goods tables, so the sales file is reported first for a missing
                         // table.
                         fs::rename(d / "J3001997.mdb", d / "tmp");
                         fs::rename(d / "LXdata.mdb", d / "J3001997.mdb");
                         fs::rename(d / "tmp", d / "LXdata.mdb");
                     },
                     "LXdata.mdb", "销售数据文件", " 缺少数据表 "}),
    [](const auto& info) { return std::string(info.param.name); });

// Permission bits do not stop root, so the read-only case runs in a child
// process that has given up root.
TEST(Connection, AReadOnlyFileFailsTheOpen) {
    StationFolder folder;
    // The folder is opened to group and others as well, so the child can still reach it after it
    // gives up root.
    fs::permissions(folder.Dir(), fs::perms::owner_all | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read |
                                      fs::perms::others_exec);
    // Read-only for everyone: opening the sales file for writing must fail, and the open must fail
    // as a whole.
    fs::permissions(folder.Dir() / "LXdata.mdb",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    std::string before = ReadFileBytes(folder.Dir() / "LXdata.mdb");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child uses `_exit` so that the parent's test state and buffered output are not torn down
    // or flushed a second time; its codes are 0 for the expected `DatabaseError`, 1 if it opened,
    // 2 for any other exception, and 3 if it could not give up root.
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(3);
        StationDatabases dbs;
        try {
            OpenStationDatabases(dbs, folder.Dir());
            _exit(1);  // opened: wrong
        } catch (const DatabaseError&) {
            _exit(0);
        } catch (...) {
            _exit(2);
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Only a normal exit with code 0 counts as a pass; a crash of the child fails here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadFileBytes(folder.Dir() / "LXdata.mdb"), before);
}

TEST(Connection, ADamagedFileIsFoundAtOpeningAndLeftAlone) {
    StationFolder folder(/*demo=*/true);
    fs::path goods = folder.File("J3001997.mdb");
    // More than four 4096-byte pages are needed for the third page, bytes 8192 to 12287, to exist
    // and be overwritten.
    ASSERT_GT(fs::file_size(goods), 4u * 4096);
    std::string bytes = ReadFileBytes(goods);
    // Garbage over the middle of the third page: the header still reads fine.
    for (std::size_t i = 2 * 4096 + 8; i < 2 * 4096 + 600; ++i)
        bytes[i] = static_cast<char>(0xA5);
    WriteBytes(goods, bytes);
    StationDatabases dbs;
    try {
        OpenStationDatabases(dbs, folder.Dir());
        FAIL() << "a damaged goods file opened";
    } catch (const DatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("J3001997.mdb"), std::string::npos) << e.what();
    }
    // The damaged bytes must stay as written, so opening neither repaired nor rewrote the file.
    EXPECT_EQ(ReadFileBytes(goods), bytes);
    EXPECT_FALSE(dbs.sales.IsOpen());
}

}  // namespace
}  // namespace pos::data
