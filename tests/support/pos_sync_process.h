#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>

namespace pos::test {

// The built pos-sync serving a station folder, logging to pos-sync.log there;
// stopped with SIGTERM and waited for when the object goes.
class PosSyncProcess {
public:
    explicit PosSyncProcess(const std::filesystem::path& dir);
    ~PosSyncProcess();
    PosSyncProcess(const PosSyncProcess&) = delete;
    PosSyncProcess& operator=(const PosSyncProcess&) = delete;

    pid_t Pid() const { return pid_; }

    // Waits until its status file says it is in step with nothing waiting;
    // false when that did not happen within `limit`.
    bool WaitInStep(std::chrono::milliseconds limit) const;

private:
    std::filesystem::path dir_;
    pid_t pid_ = -1;
};

// Voluntary and involuntary context switches of every thread of `pid` so far:
// how often it was woken or put aside. Throws when it cannot be read.
long long ContextSwitches(pid_t pid);

}  // namespace pos::test
