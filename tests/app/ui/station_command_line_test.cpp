// The station program's command line, run as its own process. None of these
// cases gets as far as the instance lock.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <thread>

#include "support/headless_station.h"
#include "support/station_folder_fixture.h"
#include "support/temp_dir.h"

namespace pos {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Ended {
    int status = -1;  // the exit status; -1 when it did not end by itself in time
    std::string out;
    std::string err;
};

// Runs the station with args in dir without a screen; kills it after 10 s.
Ended RunStation(const std::vector<std::string>& args, const fs::path& dir) {
    const fs::path out = dir / "stdout", err = dir / "stderr";
    const pid_t pid = test::StartHeadlessStation(POS_STATION_EXE, args, dir, out, err);
    Ended ended;
    if (pid < 0)
        return ended;
    int status = 0;
    pid_t done = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while ((done = waitpid(pid, &status, WNOHANG)) == 0 && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (done == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    } else if (WIFEXITED(status)) {
        ended.status = WEXITSTATUS(status);
    }
    ended.out = test::ReadFileBytes(out);
    ended.err = test::ReadFileBytes(err);
    return ended;
}

TEST(StationCommandLine, HelpAndWrongCommandLinesEndAtOnceWithTheirStatus) {
    const struct {
        std::vector<std::string> args;
        int status;
        const char* out;  // a part of what it must print there; "" for nothing
        const char* err;
    } cases[] = {
        {{"--help"}, 0, "usage: pos-station [--folder DIR]", ""},
        {{"--bogus"}, 2, "", "pos-station: unknown option --bogus\n"},
        {{"--folder"}, 2, "", "--folder needs a folder"},
        {{"shop"}, 2, "", "unexpected argument shop"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        test::TempDir tmp;
        Ended ended = RunStation(c.args, tmp.Path());
        EXPECT_EQ(ended.status, c.status) << ended.err;
        EXPECT_NE(ended.out.find(c.out), std::string::npos) << ended.out;
        EXPECT_NE(ended.err.find(c.err), std::string::npos) << ended.err;
        if (c.status == 2) {
            EXPECT_NE(ended.err.find("pos-station --help"), std::string::npos) << ended.err;
            EXPECT_EQ(ended.out, "");
        }
    }
}

TEST(StationCommandLine, AFolderWithoutAStationEndsWithOneAndSaysHowToMakeOne) {
    test::TempDir tmp;
    fs::create_directories(tmp / "home" / "empty");
    const struct {
        std::string folder;
        std::string named;  // the folder as the message names it
    } cases[] = {
        {(tmp / "nothing").string(), (tmp / "nothing").string()},
        {"~/empty", (tmp / "home" / "empty").string()},  // HOME is the run's folder
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        Ended ended = RunStation({"--folder", c.folder}, tmp / "home");
        EXPECT_EQ(ended.status, 1) << ended.err;
        EXPECT_NE(ended.err.find("错误: 在 " + c.named + " 没有收银站文件夹"), std::string::npos)
            << ended.err;
        EXPECT_NE(ended.err.find("pos-setup " + c.named + " --printer /dev/usb/lp0"),
                  std::string::npos)
            << ended.err;
    }
    EXPECT_FALSE(fs::exists(tmp / "nothing"));
}

}  // namespace
}  // namespace pos
