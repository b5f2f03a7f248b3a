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
    kill(pid_, SIGTERM);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
}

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

long long ContextSwitches(pid_t pid) {
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    long long total = 0;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator(tasks, ec)) {
        std::ifstream in(task.path() / "status");
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
                line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                total += std::stoll(line.substr(line.find(':') + 1));
        }
    }
    if (ec)
        throw std::runtime_error("no process " + std::to_string(pid) + ": " + ec.message());
    return total;
}

}  // namespace pos::test
