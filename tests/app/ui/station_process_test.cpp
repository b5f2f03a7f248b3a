// The real station program, started as its own process.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <thread>

#include "platform/instance_lock.h"
#include "support/headless_station.h"
#include "support/station_folder_fixture.h"

namespace pos {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

pid_t StartStation(const fs::path& dir) {
    return test::StartHeadlessStation((dir / "pos-station").string(), {}, dir);
}

// An empty result from TryAcquire means another process holds the instance lock.
bool LockIsHeld() {
    return !InstanceLock::TryAcquire().has_value();
}

TEST(StationProcess, ASecondCopyEndsAtOnceAndTheFirstKeepsRunning) {
    // With a station already running, the lock could not tell the test's own copy apart from it.
    if (LockIsHeld())
        GTEST_SKIP() << "a station is running on this machine";
    test::StationFolder folder;
    fs::copy_file(POS_STATION_EXE, folder.File("pos-station"));

    pid_t first = StartStation(folder.Dir());
    ASSERT_GT(first, 0);
    // Polls every 20 ms for up to 20 s until the first station holds the lock, so the second start
    // meets a taken lock.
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
    // waitpid with WNOHANG returns 0 while the child still runs, and the loop gives the second
    // copy 10 s to end.
    while ((done = waitpid(second, &status, WNOHANG)) == 0 &&
           Clock::now() - started < std::chrono::seconds(10)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A copy still running is killed so it does not outlive the test; done stays 0 and the next
    // assertion fails.
    if (done == 0)
        kill(second, SIGKILL);
    ASSERT_EQ(done, second) << "the second copy did not end";
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Ending must be quick: within 3 of the 10 seconds the loop allows.
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(3));

    // A 0 from WNOHANG means the first station is still running.
    EXPECT_EQ(waitpid(first, &status, WNOHANG), 0) << "the first station ended";
    kill(first, SIGKILL);
    // A blocking wait reaps the killed process before the lock is probed.
    waitpid(first, &status, 0);
    EXPECT_FALSE(LockIsHeld());  // the system released the lock with the process
}

}  // namespace
}  // namespace pos
