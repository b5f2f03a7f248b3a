/*
 * Tests how a till's store settings are read from setup.ini, the one-line text the station's
 * status panel builds from the sync status, and how that status file is written and read back.
 * They also cover the pos-sync program's refusals and the warning about a readable password. Each
 * case works in its own TempDir, so cases share no files. The panel and settings tests are
 * table-driven, and each row's name becomes the test's suffix. The pos-sync tests run the built
 * program through a shell and check its exit code, its merged output and the files it leaves
 * behind.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "data/ini_file.h"
#include "data/station_settings.h"
#include "store/password_exposure.h"
#include "store/store_settings.h"
#include "store/sync_status.h"
#include "support/full_disk.h"
#include "support/ordinary_user.h"
#include "support/station_folder_fixture.h"
#include "support/temp_dir.h"

namespace pos::store {
namespace {

// One row of the settings table: an empty server or till means that key is not written at all, and
// kind is what ReadStoreSetting must conclude.
struct SettingCase {
    const char* name;
    const char* server;
    const char* till;
    StoreSetting::Kind kind;
};

class StoreSettingTest : public ::testing::TestWithParam<SettingCase> {};

TEST_P(StoreSettingTest, TheSectionSaysWhetherAndHowTheTillJoinsAStore) {
    test::TempDir dir;
    IniFile ini(dir / "setup.ini");
    // Every case writes a company name, so the cases differ only in the store keys.
    WriteSetting(ini, setup_key::kCompanyName, "测试");
    // Dereferencing gives the first character, so this is false only for an empty string, which
    // leaves the key out.
    if (*GetParam().server)
        WriteSetting(ini, setup_key::kStoreServer, GetParam().server);
    if (*GetParam().till)
        WriteSetting(ini, setup_key::kStoreTill, GetParam().till);
    // Reading goes through a new IniFile on the same path rather than through the writer's object.
    const StoreSetting setting = ReadStoreSetting(IniFile(dir / "setup.ini"));
    EXPECT_EQ(setting.kind, GetParam().kind);
    if (setting.kind == StoreSetting::Kind::Configured) {
        EXPECT_EQ(setting.settings.server, GetParam().server);
        EXPECT_EQ(setting.settings.till, GetParam().till);
    }
    // The problem text must be empty exactly when the kind is not Broken, so None and Configured
    // carry no problem and every Broken case carries one.
    EXPECT_EQ(setting.problem.empty(), setting.kind != StoreSetting::Kind::Broken);
}

// The two till-length rows mark the limit: "till-7_8" has 8 characters and is accepted, while
// "ABCDEFGHI" has 9 and is refused. A space or non-ASCII characters also make the setting Broken,
// as does having only one of the two keys.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoreSettingTest,
    ::testing::Values(
        SettingCase{"NoSection", "", "", StoreSetting::Kind::None},
        SettingCase{"ServerAndTill", "host=/tmp dbname=store", "A1",
                    StoreSetting::Kind::Configured},
        SettingCase{"LongestTill", "host=db", "till-7_8", StoreSetting::Kind::Configured},
        SettingCase{"TillWithoutServer", "", "A1", StoreSetting::Kind::Broken},
        SettingCase{"ServerWithoutTill", "host=db", "", StoreSetting::Kind::Broken},
        SettingCase{"TillTooLong", "host=db", "ABCDEFGHI", StoreSetting::Kind::Broken},
        SettingCase{"TillWithASpace", "host=db", "A 1", StoreSetting::Kind::Broken},
        SettingCase{"TillInChinese", "host=db", "一号", StoreSetting::Kind::Broken}),
    [](const auto& info) { return std::string(info.param.name); });

// Ages are in seconds before the fixed now of the test, so the status's timestamps are derived
// from them.
struct PanelCase {
    const char* name;
    bool present;
    SyncStatus::State state;
    double age;  // of the status file, seconds
    long long sales;
    double oldest;  // seconds ago, <0 for none
    const char* error;
    const char* expected;
};

class StatusPanelTest : public ::testing::TestWithParam<PanelCase> {};

TEST_P(StatusPanelTest, TheCashierReadsStateWaitingLagAndError) {
    const PanelCase& c = GetParam();
    // A fixed now makes every age exact, so the panel text never depends on the clock.
    const double now = 1'800'000'000;
    std::optional<SyncStatus> status;
    if (c.present) {
        status.emplace();
        status->state = c.state;
        // With age 60 the panel says the program is not running, just as with no status at all,
        // while age 1 counts as live, so the staleness cutoff lies somewhere between 1 and 60
        // seconds.
        status->written = now - c.age;
        status->salesWaiting = c.sales;
        // A negative oldest leaves oldestSale unset, which the UpToDate and Connecting rows rely
        // on to show no lag.
        if (c.oldest >= 0)
            status->oldestSale = now - c.oldest;
        status->lastError = c.error;
        // Only a Refused status carries a problem, and the panel shows that problem text in place
        // of a state word, followed by the counts.
        if (c.state == SyncStatus::State::Refused)
            status->problem = c.error;
    }
    EXPECT_EQ(StatusPanelText(status, now), c.expected);
}

// The lag unit depends on its size: oldest 300 seconds shows as 5 minutes, while 2 and 30 seconds
// stay in seconds. When a last error is present, it follows after a semicolon.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatusPanelTest,
    ::testing::Values(
        PanelCase{"NoStatus", false, SyncStatus::State::Online, 0, 0, -1, "",
                  "门店同步：同步程序未运行，销售照常记在本机"},
        PanelCase{"Stale", true, SyncStatus::State::Online, 60, 0, -1, "",
                  "门店同步：同步程序未运行，销售照常记在本机"},
        PanelCase{"UpToDate", true, SyncStatus::State::Online, 1, 0, -1, "", "门店同步：已同步"},
        PanelCase{"Sending", true, SyncStatus::State::Online, 1, 3, 2, "",
                  "门店同步：上传中，待传销售 3 条，滞后 2 秒"},
        PanelCase{
            "OfflineForMinutes", true, SyncStatus::State::Offline, 1, 12, 300,
            "连接门店服务器失败: timeout expired",
            "门店同步：离线，待传销售 12 条，滞后 5 分钟；连接门店服务器失败: timeout expired"},
        PanelCase{"Connecting", true, SyncStatus::State::Starting, 1, 0, -1, "",
                  "门店同步：正在连接"},
        PanelCase{
            "Refused", true, SyncStatus::State::Refused, 1, 4, 30,
            "收银台代码 T1 "
            "已被另一台收银机使用，门店服务器拒绝了本机；销售照常记在本机，待管理员处理",
            "门店同步：收银台代码 T1 已被另一台收银机使用，门店服务器拒绝了本机；销售照常记在本机，"
            "待管理员处理，待传销售 4 条，滞后 30 秒"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SyncStatusFile, WhatIsWrittenIsReadBackAndAnErrorStaysOnOneLine) {
    test::TempDir dir;
    SyncStatus written;
    written.state = SyncStatus::State::Offline;
    written.salesWaiting = 7;
    written.goodsWaiting = 2;
    written.oldestSale = 1'800'000'000.25;
    // The embedded newline must come back as a space (see the check on lastError), which keeps the
    // error on one line of the file.
    written.lastError = "could not connect\nis the server running?";
    written.problem = "收银台代码 T1 已被另一台收银机使用";
    written.restored = 5;
    written.setAside = 1;
    written.written = 1'800'000'010.5;
    written.pid = 42;
    WriteSyncStatus(dir.Path(), written);
    const std::optional<SyncStatus> read = ReadSyncStatus(dir.Path());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->state, SyncStatus::State::Offline);
    EXPECT_EQ(read->salesWaiting, 7);
    EXPECT_EQ(read->goodsWaiting, 2);
    ASSERT_TRUE(read->oldestSale);
    EXPECT_NEAR(*read->oldestSale, 1'800'000'000.25, 0.001);
    EXPECT_EQ(read->lastError, "could not connect is the server running?");
    EXPECT_EQ(read->pid, 42);
    EXPECT_EQ(read->problem, written.problem);
    EXPECT_EQ(read->restored, 5);
    EXPECT_EQ(read->setAside, 1);
    // A folder without a status file reads as no status rather than as an error.
    EXPECT_FALSE(ReadSyncStatus(dir / "missing"));
}

// Links someone left in the folder, to a file of theirs, are replaced, never
// written through: pos-sync may run with more rights than they have.
TEST(SyncStatusFile, ALinkPlantedForTheStatusIsReplacedNotFollowed) {
    test::TempDir dir;
    test::TempDir elsewhere;
    const std::filesystem::path victim = elsewhere / "victim";
    std::ofstream(victim) << "precious";
    // Both the final name and the temporary ".new" name are planted as links, so neither step of
    // the write may follow a link.
    for (const char* name : {"store-sync.status", "store-sync.status.new"})
        std::filesystem::create_symlink(victim, dir / name);
    SyncStatus written;
    written.salesWaiting = 3;
    WriteSyncStatus(dir.Path(), written);
    EXPECT_EQ(test::ReadFileBytes(victim), "precious");
    EXPECT_FALSE(std::filesystem::is_symlink(dir / "store-sync.status"));
    const std::optional<SyncStatus> read = ReadSyncStatus(dir.Path());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->salesWaiting, 3);
    struct stat st {};
    ASSERT_EQ(::stat((dir / "store-sync.status").c_str(), &st), 0);
    // Masking with 0777 compares only the permission bits, which must be 0644 whatever mode the
    // links' target had.
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    // Nothing else is left beside it.
    int files = 0;
    // A leftover ".new" is not counted here, so this loop only proves that no other stray file
    // appeared.
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        files += entry.path().filename() != "store-sync.status" &&
                 entry.path().filename() != "store-sync.status.new";
    EXPECT_EQ(files, 0);
}

// pos-sync goes on whatever becomes of its status file: a status it cannot
// write leaves the last one whole, which the station shows as stale.
TEST(SyncStatusFile, AStatusThatCannotBeWrittenLeavesTheLastOneWhole) {
    // "room" caps how large a file may grow while FullDisk is in force, and folderRemoved makes
    // the write target a folder that no longer exists.
    const struct {
        const char* name;
        rlim_t room;  // bytes a file may grow to
        bool folderRemoved;
    } cases[] = {
        {"a full disk", 16, false},
        {"a folder that went", rlim_t{1} << 20, true},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        const std::filesystem::path folder = dir / "station";
        std::filesystem::create_directory(folder);
        SyncStatus last;
        last.salesWaiting = 3;
        // A 200-character problem makes the status far larger than the 16 bytes of room, so the
        // full-disk write cannot complete.
        last.problem = std::string(200, 'p');
        WriteSyncStatus(folder, last);
        const std::string before = test::ReadFileBytes(folder / "store-sync.status");
        if (c.folderRemoved)
            std::filesystem::remove_all(folder);
        SyncStatus next = last;
        next.salesWaiting = 4;
        {
            // The limit lasts only for this block, so the file is read back without it.
            test::FullDisk full(c.room);
            EXPECT_NO_THROW(WriteSyncStatus(folder, next)) << c.name;
        }
        if (c.folderRemoved) {
            // A failed write must not recreate the removed folder.
            EXPECT_FALSE(std::filesystem::exists(folder)) << c.name;
            continue;
        }
        EXPECT_EQ(test::ReadFileBytes(folder / "store-sync.status"), before) << c.name;
        // Exactly one entry must remain, the old status, so no temporary file survives the failed
        // write.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                                std::filesystem::directory_iterator()),
                  1)
            << c.name << ": something was left beside the status";
    }
}

// Runs the built pos-sync with the given arguments, with standard error merged into the captured
// text. The output is appended, not cleared, and the result is the exit code, or -1 if the pipe
// could not be opened or the program did not exit normally.
int RunPosSync(const std::string& args, std::string* output) {
    const std::string command = std::string(POS_SYNC_EXE) + " " + args + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return -1;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        *output += buffer;
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Root (or anyone) running pos-sync over a folder another user owns would
// write that user's files with its own rights: it is refused, before a log
// or anything else is written there.
TEST(PosSyncProgram, ServesOnlyAFolderItsUserOwns) {
    test::TempDir dir;
    std::filesystem::path folder = dir / "station";
    std::filesystem::create_directory(folder);
    // As root, the folder is handed to uid and gid 65534; otherwise "/" is used. Either way the
    // folder belongs to someone other than the process running the test.
    if (test::RunsAsRoot()) {
        ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
    } else {
        folder = "/";  // root's
    }
    std::string output;
    // Exit code 1 marks the refusal. The log path lies outside the folder and must still never be
    // created.
    EXPECT_EQ(RunPosSync(folder.string() + " --log " + (dir / "sync.log").string(), &output), 1);
    EXPECT_NE(output.find("属于另一个用户"), std::string::npos) << output;
    EXPECT_NE(output.find("systemctl --user"), std::string::npos) << output;
    EXPECT_FALSE(std::filesystem::exists(dir / "sync.log"));
}

TEST(PosSyncProgram, WritesNoLogThroughALink) {
    test::TempDir dir;
    const std::filesystem::path victim = dir / "victim";
    std::ofstream(victim) << "precious";
    // The log path is a link to a file that must not change.
    std::filesystem::create_symlink(victim, dir / "pos-sync.log");
    std::string output;
    // No [Store] in the folder: it says so and ends, on standard error.
    EXPECT_EQ(
        RunPosSync(dir.Path().string() + " --log " + (dir / "pos-sync.log").string(), &output), 0);
    EXPECT_EQ(test::ReadFileBytes(victim), "precious");
    // The log that cannot be opened is reported in the output, yet the run still goes on to report
    // the missing store setup and exits 0.
    EXPECT_NE(output.find("无法写日志文件"), std::string::npos) << output;
    EXPECT_NE(output.find("没有配置门店"), std::string::npos) << output;
}

// A password in setup.ini is for the till's user alone to read.
TEST(ExposedPassword, IsSaidWhenOthersMayReadTheFileThatHoldsIt) {
    struct Case {
        const char* server;
        mode_t mode;
        bool warned;
    };
    // Modes 0644 and 0640 both warn, since group members can read the file, while 0600 does not.
    // Only a real password, whether as a key or in a URI, counts: a passfile, an empty quoted
    // password or an unparsable string gives no warning.
    const Case cases[] = {
        {"host=db dbname=store user=t1 password=secret", 0644, true},
        {"host=db dbname=store user=t1 password=secret", 0640, true},
        {"host=db dbname=store user=t1 password=secret", 0600, false},
        {"postgresql://t1:secret@db/store", 0644, true},
        {"postgresql://t1@db/store", 0644, false},
        {"host=db user=t1 passfile=/home/shop/.pgpass", 0644, false},
        {"host=db user=t1 password=''", 0644, false},
        {"not a connection string =", 0644, false},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        const std::filesystem::path ini = dir / "setup.ini";
        std::ofstream(ini) << "[Store]\nServer=" << c.server << "\n";
        // chmod sets the exact mode, so the process umask cannot change what each case tests.
        ASSERT_EQ(::chmod(ini.c_str(), c.mode), 0);
        const std::string warning = ExposedPasswordWarning(ini, c.server);
        // std::oct prints the mode in octal in the failure message, for example 644.
        EXPECT_EQ(!warning.empty(), c.warned) << c.server << " " << std::oct << c.mode;
        if (c.warned) {
            EXPECT_NE(warning.find("chmod 600 setup.ini"), std::string::npos) << warning;
        }
    }
}

}  // namespace
}  // namespace pos::store
