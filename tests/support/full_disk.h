#pragma once

#include <signal.h>
#include <sys/resource.h>

namespace pos::test {

// The disk fills, for this process and one scope: no file it writes may grow
// past `roomBytes`, and a write beyond that fails with EFBIG as a full disk
// fails with ENOSPC (instead of the signal that would end the process).
class FullDisk {
public:
    explicit FullDisk(rlim_t roomBytes = 1024);
    ~FullDisk() { Free(); }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
    // Lifts the limit before the scope ends.
    void Free();

private:
    struct rlimit previous_ {};
    sighandler_t previousSignal_ = SIG_DFL;
    bool freed_ = false;
};

}  // namespace pos::test
