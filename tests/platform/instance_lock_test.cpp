/*
 * Tests that InstanceLock lets only one holder own a lock file at a time, whether the other holder
 * is in the same process or in another one. TryAcquire returns an empty optional while the lock is
 * held and throws std::system_error when the file cannot be used; Release, moving and destruction
 * each give the lock up.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/instance_lock.h"
#include "support/message_text.h"
#include "support/temp_dir.h"

namespace pos {
namespace {

namespace fs = std::filesystem;

TEST(InstanceLock, OnlyOneHolderAtATime) {
    test::TempDir dir;
    const auto file = dir / "LXPosFF.lock";
    std::optional<InstanceLock> first = InstanceLock::TryAcquire(file);
    ASSERT_TRUE(first.has_value());
    EXPECT_FALSE(InstanceLock::TryAcquire(file).has_value());

    first->Release();
    first->Release();  // harmless
    std::optional<InstanceLock> second = InstanceLock::TryAcquire(file);
    ASSERT_TRUE(second.has_value());

    {
        InstanceLock moved = std::move(*second);
        EXPECT_FALSE(second->Held());
        EXPECT_FALSE(InstanceLock::TryAcquire(file).has_value());
    }  // released by the destructor
    // The returned optional is a temporary, so this acquisition is released again at the end of
    // the statement.
    EXPECT_TRUE(InstanceLock::TryAcquire(file).has_value());
}

TEST(InstanceLock, AnotherProcessHoldsItUntilItDies) {
    test::TempDir dir;
    const auto file = dir / "LXPosFF.lock";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto lock = InstanceLock::TryAcquire(file);
        char ok = lock ? '1' : '0';
        (void)::write(ready[1], &ok, 1);
        ::pause();  // killed by the parent
        ::_exit(0);
    }
    ::close(ready[1]);
    char ok = 0;
    // The parent closed its write end above, so if the child dies without writing, read returns 0
    // and the assertion fails instead of waiting for ever.
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(ok, '1');
    EXPECT_FALSE(InstanceLock::TryAcquire(file).has_value());

    ::kill(child, SIGKILL);
    int status = 0;
    // SIGKILL runs no destructor in the child, so the lock coming free after waitpid shows that it
    // is released when the holding process ends.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(InstanceLock::TryAcquire(file).has_value());
}

TEST(InstanceLock, AnUnusableLockFileIsAnError) {
    test::TempDir dir;
    EXPECT_THROW(InstanceLock::TryAcquire(dir / "missing" / "LXPosFF.lock"), std::system_error);
}

// It ends the start-up in a box: which file, what to do, the system's words last.
TEST(InstanceLock, AnUnusableLockFileSaysWhichAndWhatToDo) {
    test::TempDir dir;
    const fs::path file = dir / "missing" / "LXPosFF.lock";
    try {
        InstanceLock::TryAcquire(file);
        FAIL() << "locked";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code().value(), ENOENT);
        const test::MessageParts text = test::SplitMessage(e.what());
        // rfind at position 0 checks that the main part starts with the sentence naming the path;
        // the strerror text may appear only as the detail.
        EXPECT_EQ(
            text.main.rfind("本程序用来防止重复运行的锁文件 " + file.string() + " 打不开：", 0), 0u)
            << text.main;
        EXPECT_NE(text.main.find("请检查"), std::string::npos) << text.main;
        EXPECT_EQ(text.detail, std::strerror(ENOENT));
    }
}

}  // namespace
}  // namespace pos
