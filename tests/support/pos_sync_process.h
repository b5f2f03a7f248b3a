#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <vector>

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

// Every built pos-sync serving `dir`, found by its command line: one the
// station started on its own may not have written its status (and pid) yet.
std::vector<pid_t> PosSyncProcessesServing(const std::filesystem::path& dir);

// Voluntary and involuntary context switches of every thread of `pid` so far:
// how often it was woken or put aside. Throws when it cannot be read.
long long ContextSwitches(pid_t pid);

}  // namespace pos::test
