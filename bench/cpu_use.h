#pragma once

#include <sys/types.h>

namespace pos::bench {

// Processor time so far, in seconds: this program's (every thread), a server's
// (its postmaster and the processes it started), and the whole machine's,
// busy and waiting on the disk; with the wall clock of the reading.
struct CpuUse {
    double wall = 0;
    double self = 0;
    double server = 0;
    double machineBusy = 0;
    double machineIoWait = 0;
    double machineTotal = 0;
};

CpuUse ReadCpuUse(pid_t serverPid);

// What a span between two readings used: cores' worth for this program and the
// server, and shares of the machine's time busy and waiting on the disk.
struct CpuShares {
    double selfCores = 0;
    double serverCores = 0;
    double machineBusy = 0;
    double machineIoWait = 0;
};

CpuShares SharesBetween(const CpuUse& from, const CpuUse& to);

}  // namespace pos::bench
