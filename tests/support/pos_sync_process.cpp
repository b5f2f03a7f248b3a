/*
 * Starts and stops pos-sync for a folder and reads its state: the status file it writes, /proc
 * command lines to find instances serving a folder, and per-thread context-switch counts.
 */
#include "support/pos_sync_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

#include "store/sync_status.h"

extern char** environ;

namespace pos::test {

PosSyncProcess::PosSyncProcess(const std::filesystem::path& dir) : dir_(dir) {
    const std::string program = POS_SYNC_EXE;
    const std::string folder = dir.string();
    const std::string log = (dir / "pos-sync.log").string();
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(folder.c_str()),
                    const_cast<char*>("--log"), const_cast<char*>(log.c_str()), nullptr};
    // posix_spawn: no connection of the test's crosses into the child.
    const int rc = posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0)
        throw std::system_error(rc, std::generic_category(), "posix_spawn " + program);
}

PosSyncProcess::~PosSyncProcess() {
    // Waits for the child to end, retrying only when interrupted, so no zombie is left.
    kill(pid_, SIGTERM);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
}

// Polls the status file every 20 ms until it was written by this very process, online, with no
// sales or goods waiting.
bool PosSyncProcess::WaitInStep(std::chrono::milliseconds limit) const {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        const auto status = store::ReadSyncStatus(dir_);
        if (status && status->pid == pid_ && status->state == store::SyncStatus::State::Online &&
            status->salesWaiting == 0 && status->goodsWaiting == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

std::vector<pid_t> PosSyncProcessesServing(const std::filesystem::path& dir) {
    // /proc cmdline separates arguments with NUL bytes, so this matches the program path followed
    // by dir as its first argument.
    const std::string wanted = std::string(POS_SYNC_EXE) + '\0' + dir.string() + '\0';
    std::vector<pid_t> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        // Only numeric entries in /proc are processes.
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream in(entry.path() / "cmdline", std::ios::binary);
        std::string start(wanted.size(), '\0');
        // A command line shorter than wanted fails the read and is skipped.
        if (in.read(start.data(), static_cast<std::streamsize>(start.size())) && start == wanted)
            found.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return found;
}

long long ContextSwitches(pid_t pid) {
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    long long total = 0;
    std::error_code ec;
    // Counts are per thread, so every task of the process is summed.
    for (const auto& task : std::filesystem::directory_iterator(tasks, ec)) {
        std::ifstream in(task.path() / "status");
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
                line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                total += std::stoll(line.substr(line.find(':') + 1));
        }
    }
    // A process that does not exist leaves its task folder missing and sets ec.
    if (ec)
        throw std::runtime_error("no process " + std::to_string(pid) + ": " + ec.message());
    return total;
}

}  // namespace pos::test
