/*
 * Runs the pos-setup tool as a process of its own and checks what it leaves behind: the station
 * files and their exact bytes, setup.ini in GBK with CR LF, the rows it seeds in the databases, an
 * lpt1 link for a printer, display keys, and refused command lines that create nothing. RunSetup
 * goes through the shell and keeps only the exit code. RunAndRead spawns a program with no shell
 * in a chosen working folder and collects standard output and error through one pipe, and
 * RunSetupAndRead puts the tool's path first. The tests give relative folder names, which resolve
 * inside a TempDir used as the working folder.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Passed to posix_spawn so that the child gets this process's environment.
extern char** environ;

namespace pos {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::TempDir;

// Changes to cwd in the shell and then runs the tool with output thrown away. A run that did not
// exit normally gives -1.
int RunSetup(const std::string& args, const fs::path& cwd = fs::current_path()) {
    std::string command = "cd '" + cwd.string() + "' && " + std::string(POS_SETUP_EXE) + " " +
                          args + " >/dev/null 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// status stays -1 if the spawn failed or the child did not exit normally.
struct SetupRun {
    int status = -1;
    std::string output;  // stdout and stderr together
};

// Runs argv (argv[0] a path) in cwd as a process of its own, without a shell
// between, and collects what it prints.
SetupRun RunAndRead(const std::vector<std::string>& argv, const fs::path& cwd) {
    SetupRun run;
    int out[2];
    // O_CLOEXEC keeps the pipe out of other programs. The dup2 actions still give the child the
    // write end as descriptors 1 and 2, because dup2 clears close-on-exec on the copy.
    if (pipe2(out, O_CLOEXEC) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Changes only the child's working folder; this is a glibc extension.
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must close its own write end, or read would never see end of file after the child
    // exits.
    close(out[1]);
    char buf[256];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0)
        run.output.append(buf, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    // waitpid runs only if the spawn succeeded; if it failed, out[1] is already closed, so nothing
    // was read and status stays -1.
    if (rc == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    return run;
}

SetupRun RunSetupAndRead(std::vector<std::string> args, const fs::path& cwd) {
    // The tool's path becomes both the file that is run and the child's argv[0].
    args.insert(args.begin(), POS_SETUP_EXE);
    return RunAndRead(args, cwd);
}

// setup.ini as pos-setup writes it without a display, as UTF-8 with CR LF.
const char* const kSetupIniWithoutDisplay =
    "[Companyinfo]\r\nName=恒远超市\r\nAddress=人民路88号\r\nTelNum=0571-88886666\r\n"
    "[style]\r\ncodestyle=重量\r\n"
    "[PrinterSetup]\r\nPrinterStyle=32\r\nprintstyle=即时打印\r\nAutoCutPaper=否\r\n"
    "[ClientLED]\r\nPort=不使用\r\nBaud=\r\n"
    "[MoneyBox]\r\nUse=否\r\n[INALL]\r\nPay=否\r\n[Day]\r\ndays=30\r\n";

TEST(PosSetup, CreatesAStationFolderThatOpens) {
    TempDir tmp;
    fs::path dir = tmp / "shop";
    // A folder named relative to where the tool runs, as ./run does it.
    ASSERT_EQ(RunSetup("shop", tmp.Path()), 0);
    for (const char* name : {"setup.ini", "J3001997.mdb", "LXdata.mdb", "lpt1"}) {
        EXPECT_TRUE(fs::exists(dir / name)) << name;
    }
    // Without --printer, lpt1 is an empty regular file and not a link.
    EXPECT_EQ(fs::file_size(dir / "lpt1"), 0u);
    EXPECT_FALSE(fs::is_symlink(dir / "lpt1"));
    // The station finds setup.ini here; no copy of the program is made any more.
    EXPECT_FALSE(fs::exists(dir / "pos-station"));
    // The file must be byte for byte the UTF-8 constant converted to GBK.
    EXPECT_EQ(ReadFileBytes(dir / "setup.ini"), ToGbk(kSetupIniWithoutDisplay));
    // setup.ini is GBK and names the shop.
    std::string ini = ReadFileBytes(dir / "setup.ini");
    // The GBK bytes of the Chinese text are not valid UTF-8, which shows that the file was
    // converted.
    EXPECT_FALSE(IsValidUtf8(ini));
    EXPECT_NE(ini.find(ToGbk("Name=恒远超市")), std::string::npos);
    StationSettings settings = LoadStationSettings(IniFile(FindSettingsFile(dir)));
    EXPECT_EQ(settings.CompanyName, "恒远超市");

    data::StationDatabases dbs;
    data::OpenStationDatabases(dbs, dir);
    data::Query q(dbs.sales);
    // Seeded rows: 1 in Ticknum, 2 in login, 1 in UTemp.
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
    // On Linux this upper-case name is a file separate from the LXdata.mdb the tool makes, yet it
    // is still refused, so the check ignores case.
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
    // The refusal leaves the old file as it was and writes no other station file.
    EXPECT_EQ(ReadFileBytes(dir / "LXDATA.MDB"), "old sales");
    EXPECT_FALSE(fs::exists(dir / "setup.ini"));
    EXPECT_FALSE(fs::exists(dir / "J3001997.mdb"));
    // With no folder named, the run exits with a usage error, in the test's own working folder.
    EXPECT_NE(RunSetup(""), 0);  // no folder named: usage
}

TEST(PosSetup, DemoGoodsHaveBarcodesAndScaleGoods) {
    test::StationFolder folder(/*demo=*/true);
    data::Query q(folder.Goods());
    q.SetSql("select * from goods");
    q.Open();
    // Demo data has at least 200 goods. Scale goods are 7-character IDs that start with "99", and
    // there must be at least 5 of them.
    EXPECT_GE(q.RecordCount(), 200);
    int scaleGoods = 0;
    std::set<std::string> ids;
    for (; !q.Eof(); q.Next()) {
        std::string id = q.FieldByName("GoodsID").AsText();
        ids.insert(id);
        if (id.size() == 7 && id.rfind("99", 0) == 0)
            ++scaleGoods;
        // For every article, Price1 is above Price.
        EXPECT_GT(q.FieldByName("Price1").AsMoney(), q.FieldByName("Price").AsMoney()) << id;
    }
    EXPECT_EQ(ids.size(), static_cast<std::size_t>(q.RecordCount()));  // keys are unique
    EXPECT_GE(scaleGoods, 5);
    q.SetSql(
        "select a.GoodsID, count(*) as n from GoodsIDList a group by a.GoodsID order by n desc");
    q.Open();
    // Ordered by count, highest first, so the first row holds the barcode count of the article
    // with the most barcodes.
    ASSERT_GT(q.RecordCount(), 1);
    EXPECT_GE(q.FieldByName("n").AsInteger(), 3);
    // Every extra barcode belongs to an existing article.
    q.SetSql("select * from GoodsIDList");
    q.Open();
    for (; !q.Eof(); q.Next())
        EXPECT_TRUE(ids.count(q.FieldByName("GoodsID").AsText()));
}

// Each bad command line exits with 2, says what is wrong, points to pos-setup --help and leaves
// the working folder empty.
TEST(PosSetup, BadOptionsAreRefusedWithAHintAndNothingIsCreated) {
    const struct {
        std::vector<std::string> args;  // "DIR" stands for the folder
        const char* says;
    } cases[] = {
        {{"DIR", "--colour"}, "unknown option --colour"},
        {{"DIR", "-x"}, "unknown option -x"},
        {{"DIR", "--demo=yes"}, "unknown option --demo=yes"},
        {{"DIR", "--printer"}, "--printer needs a value"},
        {{"DIR", "--printer", "--demo"}, "--printer needs a value"},
        {{"DIR", "--printer="}, "--printer needs a device"},
        {{"DIR", "--display"}, "--display needs a value"},
        {{"DIR", "--display", "/dev/ttyUSB0", "--baud"}, "--baud needs a value"},
        {{"DIR", "--display", "/dev/ttyUSB0", "--baud", "19200"}, "1200, 2400, 4800 or 9600"},
        {{"DIR", "--display", "/dev/ttyUSB0", "--baud", "fast"}, "1200, 2400, 4800 or 9600"},
        {{"DIR", "--display", "/dev/ttyUSB0", "--baud", "9600x"}, "1200, 2400, 4800 or 9600"},
        {{"DIR", "--baud", "9600"}, "needs --display"},
        {{"DIR", "--printer", "/dev/usb/lp0", "--printer", "/dev/usb/lp1"},
         "--printer is given twice"},
        // setup.ini keeps one key a line, in GBK.
        {{"DIR", "--display", "/dev/tty\nS0"}, "control character"},
        {{"DIR", "--display", "/dev/tty\rS0"}, "control character"},
        {{"DIR", "--display", "/dev/\xF0\x9F\x96\xA8"}, "cannot be written in setup.ini (GBK)"},
        {{"DIR", "other"}, "one folder only"},
        {{}, "no station folder given"},
        {{"--demo", "--printer", "/dev/usb/lp0"}, "no station folder given"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        std::string shown;
        for (auto& a : args) {
            if (a == "DIR")
                a = "new/shop";
            // Brackets keep empty arguments and arguments with control characters visible in the
            // trace.
            shown += "[" + a + "]";
        }
        SCOPED_TRACE(shown);
        TempDir tmp;
        SetupRun run = RunSetupAndRead(args, tmp.Path());
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("pos-setup --help"), std::string::npos) << run.output;
        EXPECT_TRUE(fs::is_empty(tmp.Path())) << "something was created";
    }
}

// Help works as --help, as -h or after a folder name; it exits with 0, names each option and
// device group, and creates nothing, not even "shop".
TEST(PosSetup, HelpExplainsEveryOptionAndCreatesNothing) {
    TempDir tmp;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"-h"}, {"shop", "--help"}}) {
        SCOPED_TRACE(args.back());
        SetupRun run = RunSetupAndRead(args, tmp.Path());
        EXPECT_EQ(run.status, 0);
        for (const char* option :
             {"DIR", "--demo", "--printer DEVICE", "--display DEVICE", "--baud RATE", "--help",
              "lp", "dialout", "1200, 2400, 4800 or 9600", "pos-station --folder DIR"})
            EXPECT_NE(run.output.find(option), std::string::npos) << option;
        EXPECT_TRUE(fs::is_empty(tmp.Path()));
    }
}

// --printer makes lpt1 a symlink to the device. A relative path is made absolute against the
// working folder and normalized, so "dev/./lp1" becomes tmp/dev/lp1. A device that is missing is
// still linked, with a warning that mentions the lp group.
TEST(PosSetup, APrinterMakesLpt1ALinkToItsDevice) {
    TempDir tmp;
    std::ofstream(tmp / "printer") << "";  // stands in for /dev/usb/lp0
    fs::create_directories(tmp / "dev");
    std::ofstream(tmp / "dev" / "lp1") << "";
    const struct {
        const char* name;
        std::vector<std::string> args;
        fs::path target;  // what the link must hold
        bool warns;
    } cases[] = {
        {"absolute device", {"a", "--printer", (tmp / "printer").string()}, tmp / "printer", false},
        {"relative device, made absolute",
         {"b", "--printer=dev/./lp1"},
         tmp / "dev" / "lp1",
         false},
        {"device not plugged in yet",
         {"c", "--printer", (tmp / "usb" / "lp0").string()},
         tmp / "usb" / "lp0",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetupRun run = RunSetupAndRead(c.args, tmp.Path());
        ASSERT_EQ(run.status, 0) << run.output;
        const fs::path lpt1 = tmp / c.args[0] / "lpt1";
        ASSERT_TRUE(fs::is_symlink(lpt1));
        EXPECT_EQ(fs::read_symlink(lpt1), c.target);
        const bool warned = run.output.find("warning: the printer") != std::string::npos;
        EXPECT_EQ(warned, c.warns) << run.output;
        if (c.warns) {
            EXPECT_NE(run.output.find("does not exist yet"), std::string::npos) << run.output;
            EXPECT_NE(run.output.find("usermod -aG lp "), std::string::npos) << run.output;
        }
        // Without a display setup.ini is exactly as it has always been.
        EXPECT_EQ(ReadFileBytes(tmp / c.args[0] / "setup.ini"), ToGbk(kSetupIniWithoutDisplay));
        StationSettings settings;
        ReadDisplaySettings(IniFile(FindSettingsFile(tmp / c.args[0])), settings);
        EXPECT_FALSE(settings.DisplayInUse);
    }
    // What the station prints goes to the device through the link.
    std::ofstream(tmp / "a" / "lpt1", std::ios::binary | std::ios::app) << "\x1b@";
    EXPECT_EQ(ReadFileBytes(tmp / "printer"), "\x1b@");
}

// --display sets [ClientLED] to Port=Com1 and the baud rate, 9600 when none is given, and appends
// a [Devices] section holding Com1 and the absolute device path. A missing device is still
// written, with a warning that mentions the dialout group.
TEST(PosSetup, ADisplayIsWrittenToSetupIniInGbkWithCrLf) {
    TempDir tmp;
    std::ofstream(tmp / "ttyUSB0") << "";
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string device;
        std::string baud;
        bool warns;
    } cases[] = {
        {"default speed",
         {"a", "--display", (tmp / "ttyUSB0").string()},
         (tmp / "ttyUSB0").string(),
         "9600",
         false},
        {"slow display, relative device",
         {"b", "--display", "ttyUSB0", "--baud", "2400"},
         (tmp / "ttyUSB0").string(),
         "2400",
         false},
        // A Chinese name GBK holds is stored as it is.
        {"not plugged in yet",
         {"c", "--baud=1200", "--display=/dev/没有的串口"},
         "/dev/没有的串口",
         "1200",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetupRun run = RunSetupAndRead(c.args, tmp.Path());
        ASSERT_EQ(run.status, 0) << run.output;
        const fs::path dir = tmp / c.args[0];
        // For case b, "Port=不使用\r\nBaud=\r\n" becomes "Port=Com1\r\nBaud=2400\r\n", and
        // "[Devices]\r\nCom1=<tmp>/ttyUSB0\r\n" is appended.
        std::string expected = kSetupIniWithoutDisplay;
        const std::string before = "[ClientLED]\r\nPort=不使用\r\nBaud=\r\n";
        expected.replace(expected.find(before), before.size(),
                         "[ClientLED]\r\nPort=Com1\r\nBaud=" + c.baud + "\r\n");
        expected += "[Devices]\r\nCom1=" + c.device + "\r\n";
        EXPECT_EQ(ReadFileBytes(dir / "setup.ini"), ToGbk(expected));

        // The station reads them back as it will at the cashier's login.
        IniFile ini(FindSettingsFile(dir));
        StationSettings settings;
        ReadDisplaySettings(ini, settings);
        ReadDeviceSettings(ini, settings);
        EXPECT_TRUE(settings.DisplayInUse);
        EXPECT_EQ(settings.DisplayPort, 1);
        EXPECT_EQ(settings.DisplayBaud, std::stoi(c.baud));
        // The stored device path comes back unchanged through the station's own lookup for port 1.
        EXPECT_EQ(DisplayDeviceFromSettings(settings, settings.DisplayPort, dir), c.device);

        const bool warned = run.output.find("warning: the customer display") != std::string::npos;
        EXPECT_EQ(warned, c.warns) << run.output;
        if (c.warns) {
            EXPECT_NE(run.output.find("usermod -aG dialout "), std::string::npos) << run.output;
        }
        // Without --printer, lpt1 stays a plain file even when a display is given.
        EXPECT_FALSE(fs::is_symlink(dir / "lpt1"));  // no printer given
    }
}

TEST(PosSetup, ADiskThatFillsMidwayLeavesNoFolderBehind) {
    // A file may grow to 2 KiB: setup.ini fits, the first database page does not.
    // The shell ignores SIGXFSZ so the write fails with EFBIG, as on a full disk.
    auto setupWithLittleRoom = [](const std::string& dir, const fs::path& cwd) {
        // After the -c script, the next argument becomes $0 and the rest $1 and on, so exec "$0"
        // "$@" runs pos-setup with the folder and --demo. A signal ignored in the shell stays
        // ignored across exec.
        return RunAndRead({"/bin/sh", "-c", "trap '' XFSZ; ulimit -f 2; exec \"$0\" \"$@\"",
                           POS_SETUP_EXE, dir, "--demo"},
                          cwd);
    };
    TempDir tmp;
    SetupRun run = setupWithLittleRoom("new/deeper/shop", tmp.Path());
    // The failed run exits with 1 and leaves a message prefixed with the tool's name.
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("pos-setup: "), std::string::npos) << run.output;
    // Both new and new/deeper, which the tool created, must be gone.
    EXPECT_FALSE(fs::exists(tmp / "new")) << "the folders made for it stay";

    // In a folder that was there before, only what pos-setup made goes.
    fs::create_directories(tmp / "old");
    std::ofstream(tmp / "old" / "notes.txt") << "keep";
    run = setupWithLittleRoom("old", tmp.Path());
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_EQ(ReadFileBytes(tmp / "old" / "notes.txt"), "keep");
    // Exactly one entry, notes.txt, is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp / "old"), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace pos
