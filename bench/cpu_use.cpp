/*
 * Takes readings of processor time and turns two of them into rates. ReadCpuUse gathers three
 * kinds of seconds, each stamped with the steady clock: this program's own time from getrusage,
 * the server's time as the sum over the given process and its direct children from /proc/PID/stat,
 * and the machine's busy, disk-wait and total time from the first line of /proc/stat.
 * SharesBetween subtracts an earlier reading from a later one. It divides the program and server
 * differences by elapsed wall seconds and the machine differences by elapsed machine seconds. A
 * single reading means little on its own: only the difference between two readings, taken in
 * order, is used.
 */
#include "cpu_use.h"

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace pos::bench {
namespace {

// Adds whole and micro seconds; for example, 2 s and 500000 us give 2.5.
double Seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

// Parent and processor seconds of a process from /proc/PID/stat; false when it is gone.
bool ReadProcess(const std::filesystem::path& stat, pid_t& parent, double& seconds) {
    std::ifstream in(stat);
    std::string line;
    // A process that ends between listing /proc and opening its stat file gives an empty read, and
    // so false.
    if (!std::getline(in, line))
        return false;
    // The command name may hold spaces and parentheses: the fields follow its last ')'.
    const auto close = line.rfind(')');
    if (close == std::string::npos)
        return false;
    // Skips the ") " after the name; the first field read is the state letter.
    std::istringstream fields(line.substr(close + 2));
    std::string state;
    long long ppid = 0;
    fields >> state >> ppid;
    std::string skip;
    // After these nine fields come utime and stime, counted in clock ticks. The times of the
    // process's waited-for children are not read.
    for (int i = 0; i < 9; ++i)  // pgrp .. cmajflt
        fields >> skip;
    long long user = 0;
    long long system = 0;
    if (!(fields >> user >> system))
        return false;
    parent = static_cast<pid_t>(ppid);
    // Ticks become seconds through the tick rate; for example, 250 ticks at 100 per second give
    // 2.5.
    seconds = static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
    return true;
}

// Sums the server process and every process whose parent it is; grandchildren are not counted. If
// /proc cannot be listed, the error goes to ec, the loop does not run, and the result is 0.
double ServerSeconds(pid_t serverPid) {
    double total = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        // Skips entries such as "self" that are not process numbers; the name is all digits from
        // here on, so std::stol can parse it.
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        pid_t parent = 0;
        double seconds = 0;
        if (ReadProcess(entry.path() / "stat", parent, seconds) &&
            (parent == serverPid || std::stol(name) == serverPid))
            total += seconds;
    }
    return total;
}

// The machine's "cpu" line: user nice system idle iowait irq softirq steal.
void ReadMachine(CpuUse& use) {
    std::ifstream in("/proc/stat");
    std::string label;
    long long user = 0, nice = 0, system = 0, idle = 0, iowait = 0, irq = 0, softirq = 0, steal = 0;
    in >> label >> user >> nice >> system >> idle >> iowait >> irq >> softirq >> steal;
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    use.machineBusy = static_cast<double>(user + nice + system + irq + softirq + steal) / tick;
    use.machineIoWait = static_cast<double>(iowait) / tick;
    use.machineTotal = use.machineBusy + use.machineIoWait + static_cast<double>(idle) / tick;
}

}  // namespace

CpuUse ReadCpuUse(pid_t serverPid) {
    CpuUse use;
    // The steady clock's epoch is arbitrary, so wall is meaningful only as a difference between
    // two readings.
    use.wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    rusage self{};
    // RUSAGE_SELF counts every thread of this process, in user and system time.
    getrusage(RUSAGE_SELF, &self);
    use.self = Seconds(self.ru_utime) + Seconds(self.ru_stime);
    use.server = ServerSeconds(serverPid);
    ReadMachine(use);
    return use;
}

// A span with zero or negative length leaves the matching shares at 0 rather than dividing by it.
// For example, 3 s of program time over 2 s of wall time is 1.5 cores, and 40 busy seconds out of
// 100 machine seconds give a busy share of 0.4.
CpuShares SharesBetween(const CpuUse& from, const CpuUse& to) {
    CpuShares shares;
    const double wall = to.wall - from.wall;
    const double machine = to.machineTotal - from.machineTotal;
    if (wall > 0) {
        shares.selfCores = (to.self - from.self) / wall;
        shares.serverCores = (to.server - from.server) / wall;
    }
    if (machine > 0) {
        shares.machineBusy = (to.machineBusy - from.machineBusy) / machine;
        shares.machineIoWait = (to.machineIoWait - from.machineIoWait) / machine;
    }
    return shares;
}

}  // namespace pos::bench
