#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <system_error>

#include "platform/instance_lock.h"
#include "support/temp_dir.h"

namespace pos {
namespace {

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
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(ok, '1');
    EXPECT_FALSE(InstanceLock::TryAcquire(file).has_value());

    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(InstanceLock::TryAcquire(file).has_value());
}

TEST(InstanceLock, AnUnusableLockFileIsAnError) {
    test::TempDir dir;
    EXPECT_THROW(InstanceLock::TryAcquire(dir / "missing" / "LXPosFF.lock"), std::system_error);
}

}  // namespace
}  // namespace pos
