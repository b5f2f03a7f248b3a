/*
 * Makes writes fail as on a full disk by lowering this process's file-size limit and ignoring
 * SIGXFSZ; Free puts back the saved limit and handler, once.
 */
#include "support/full_disk.h"

#include <gtest/gtest.h>

namespace pos::test {

FullDisk::FullDisk(rlim_t roomBytes) {
    previousSignal_ = ::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    struct rlimit tiny = previous_;
    tiny.rlim_cur = roomBytes;
    EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
}

void FullDisk::Free() {
    if (freed_)
        return;
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    ::signal(SIGXFSZ, previousSignal_);
    freed_ = true;
}

}  // namespace pos::test
