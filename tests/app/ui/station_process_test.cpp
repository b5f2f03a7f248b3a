// The real station program, started as its own process.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <thread>

#include "platform/instance_lock.h"
#include "support/station_folder_fixture.h"

extern char** environ;

namespace pos {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

pid_t StartStation(const fs::path& dir) {
    fs::path program = dir / "pos-station";
    std::string runtime = (dir / "runtime").string();
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + runtime,
                                    "HOME=" + dir.string(), "PATH=/usr/bin:/bin"};
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string path = program.string();
    char* argv[] = {path.data(), nullptr};
    pid_t pid = -1;
    int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

bool LockIsHeld() {
    return !InstanceLock::TryAcquire().has_value();
}

TEST(StationProcess, ASecondCopyEndsAtOnceAndTheFirstKeepsRunning) {
    if (LockIsHeld())
        GTEST_SKIP() << "a station is running on this machine";
    test::StationFolder folder;
    fs::copy_file(POS_STATION_EXE, folder.File("pos-station"));

    pid_t first = StartStation(folder.Dir());
    ASSERT_GT(first, 0);
    auto deadline = Clock::now() + std::chrono::seconds(20);
    while (!LockIsHeld() && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(LockIsHeld()) << "the first station never took the instance lock";

    auto started = Clock::now();
    pid_t second = StartStation(folder.Dir());
    ASSERT_GT(second, 0);
    int status = 0;
    pid_t done = 0;
    while ((done = waitpid(second, &status, WNOHANG)) == 0 &&
           Clock::now() - started < std::chrono::seconds(10)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (done == 0)
        kill(second, SIGKILL);
    ASSERT_EQ(done, second) << "the second copy did not end";
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(3));

    EXPECT_EQ(waitpid(first, &status, WNOHANG), 0) << "the first station ended";
    kill(first, SIGKILL);
    waitpid(first, &status, 0);
    EXPECT_FALSE(LockIsHeld());  // the system released the lock with the process
}

}  // namespace
}  // namespace pos
