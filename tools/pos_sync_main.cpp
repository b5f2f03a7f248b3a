// pos-sync: keeps a station folder in step with its store server. See kUsage.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "data/ini_file.h"
#include "platform/instance_lock.h"
#include "store/password_exposure.h"
#include "store/store_settings.h"
#include "store/store_sync.h"

namespace fs = std::filesystem;

namespace {

// Printed for --help or -h. The exit statuses at its end are the ones main returns.
constexpr const char* kUsage =
    "usage: pos-sync DIR [--settings FILE] [--log FILE]\n"
    "\n"
    "Sends the settled sales of the station folder DIR to its store server and\n"
    "keeps its goods file in step with the store's, until stopped (SIGTERM or\n"
    "SIGINT). The store is the [Store] section of DIR's setup.ini (or of FILE):\n"
    "Server= a PostgreSQL connection string, Till= this till's code.\n"
    "One pos-sync serves a folder; a second one exits at once with status 0.\n"
    "The state, what waits and the last error go to DIR/store-sync.status, for\n"
    "the station's status bar; the log to standard error, or appended to FILE.\n"
    "\n"
    "The station's files are opened again every few seconds until they open.\n"
    "It serves only a folder owned by the user it runs as (never root over a\n"
    "cashier's folder: run it as the folder's owner, e.g. the systemd user unit\n"
    "pos-sync@.service), and follows no link to write its status or log.\n"
    "\n"
    "Exit status: 0 stopped, or no store configured, or already served;\n"
    "1 the settings or the folder cannot be used; 2 the command line was wrong.\n";

// Set only by RequestStop on SIGTERM or SIGINT. The retry loop and sync.Run both watch this same
// flag.
std::atomic<bool> stopRequested{false};

void RequestStop(int) {
    stopRequested = true;
}

// An empty settings path means the folder's own settings file is found, and an empty log path
// means standard error.
struct Arguments {
    fs::path folder;
    fs::path settings;
    fs::path log;
};

std::FILE* logFile = nullptr;  // none: standard error
// Serializes writes so that callers running at the same time cannot interleave parts of their
// lines.
std::mutex logMutex;

// Each line gets a local timestamp and the process id, and is flushed at once so that it shows in
// a log file immediately.
void Log(const std::string& line) {
    std::time_t now = std::time(nullptr);
    char stamp[32];
    // 32 bytes hold the 19 characters of the stamp plus the terminator.
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
    std::lock_guard<std::mutex> hold(logMutex);
    std::FILE* out = logFile != nullptr ? logFile : stderr;
    std::fprintf(out, "%s pos-sync[%d] %s\n", stamp, static_cast<int>(getpid()), line.c_str());
    std::fflush(out);
}

// Appended to, never through a link: a link planted there would have the
// sync write into a file of someone else's choosing.
std::FILE* OpenLog(const fs::path& file) {
    // O_NOFOLLOW makes open fail when the last component is a symlink. O_APPEND keeps the lines of
    // earlier runs, and a new file gets mode 0640 less the umask.
    const int fd =
        ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0640);
    if (fd < 0)
        return nullptr;
    std::FILE* stream = ::fdopen(fd, "a");
    // When fdopen fails, no stream owns the descriptor, so it is closed here.
    if (stream == nullptr)
        ::close(fd);
    return stream;
}

// Empty when this process's user owns the folder; else why it is not served.
std::string NotOwnFolder(const fs::path& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0)
        return {};  // what is wrong with it is said when its files are opened
    // Compares against the effective uid, so root running it over a cashier's folder is refused
    // like any other user.
    if (st.st_uid == ::geteuid())
        return {};
    return "站点文件夹 " + folder.string() + " 属于另一个用户（uid " + std::to_string(st.st_uid) +
           "），本程序以 uid " + std::to_string(::geteuid()) +
           " 运行，不为它同步。请以该文件夹的主人运行 pos-sync（systemctl --user），不要用 root "
           "或其他用户";
}

}  // namespace

// Folder ownership is checked and the log opened before the settings are read. The instance lock
// is taken before signals are set and the sync loop starts.
int main(int argc, char** argv) {
    Arguments arguments;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        }
        // --settings or --log given last has no value, so it falls through to the error branch.
        if ((a == "--settings" || a == "--log") && i + 1 < argc) {
            (a == "--log" ? arguments.log : arguments.settings) = argv[++i];
        } else if (!a.empty() && a[0] != '-' && arguments.folder.empty()) {
            // Only the first non-option word is the folder; a second one is an error.
            arguments.folder = a;
        } else {
            std::cerr << "pos-sync: unexpected argument " << a << "\n(pos-sync --help)\n";
            return 2;
        }
    }
    if (arguments.folder.empty()) {
        std::cerr << "pos-sync: which station folder? (pos-sync --help)\n";
        return 2;
    }
    std::error_code ec;
    // Made absolute once, so the ownership check, the lock path and StoreSync all use the same
    // path.
    const fs::path folder = fs::absolute(arguments.folder, ec);
    if (const std::string refusal = NotOwnFolder(folder); !refusal.empty()) {
        // Goes to standard error, because no log file has been opened yet.
        Log(refusal);
        return 1;
    }
    if (!arguments.log.empty()) {
        logFile = OpenLog(arguments.log);
        if (logFile == nullptr) {
            // Reported through Log, which writes to standard error while logFile is null. Syncing
            // continues.
            Log("无法写日志文件 " + arguments.log.string() + "（" + std::strerror(errno) +
                "），日志改写到标准错误输出");
        }
    }
    // A given --settings file takes the place of the folder's own settings file.
    const fs::path settingsFile =
        arguments.settings.empty() ? pos::FindSettingsFile(folder) : arguments.settings;
    const pos::store::StoreSetting store = pos::store::ReadStoreSetting(pos::IniFile(settingsFile));
    // A folder with no store configured is not an error: the exit is 0, as for a stop.
    if (store.kind == pos::store::StoreSetting::Kind::None) {
        Log("没有配置门店（" + settingsFile.string() + " 中没有 [Store]），不需要同步");
        return 0;
    }
    if (store.kind == pos::store::StoreSetting::Kind::Broken) {
        Log(store.problem);
        return 1;
    }
    // Only a warning: the exposed password is logged, and the sync still runs.
    if (const std::string warning =
            pos::store::ExposedPasswordWarning(settingsFile, store.settings.server);
        !warning.empty())
        Log(warning);
    std::optional<pos::InstanceLock> lock;
    try {
        // An empty result means another pos-sync holds the lock. An exception means the lock could
        // not be taken at all.
        lock = pos::InstanceLock::TryAcquire(folder / "pos-sync.lock");
    } catch (const std::exception& e) {
        Log(std::string("无法取得同步锁：") + e.what());
        return 1;
    }
    if (!lock)
        return 0;  // another pos-sync serves this folder

    std::signal(SIGTERM, RequestStop);
    std::signal(SIGINT, RequestStop);
    // Ignored so that a write to a closed pipe or socket returns an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);
    // The station's files may be busy for a moment (the station starting,
    // a copy being put back): tried again until they open or a stop comes.
    std::string failed;
    // Each pass builds a fresh StoreSync, and an exception from building or running it leads to a
    // retry. The error is logged only when its text differs from the previous one, so a lasting
    // failure is not repeated every 3 seconds.
    while (!stopRequested) {
        try {
            pos::store::StoreSync sync(folder, store.settings, Log);
            Log("开始同步 " + folder.string() + "，收银台 " + store.settings.till);
            // Once Run returns normally, pos-sync ends with status 0.
            sync.Run(stopRequested);
            Log("同步停止");
            return 0;
        } catch (const std::exception& e) {
            if (failed != e.what())
                Log(std::string("无法打开站点的文件，稍后重试：") + e.what());
            failed = e.what();
        }
        // 30 sleeps of 100 ms make a 3-second pause that still notices a stop within about 100 ms.
        for (int i = 0; i < 30 && !stopRequested; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return 0;
}
