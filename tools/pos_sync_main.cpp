// pos-sync: keeps a station folder in step with its store server. See kUsage.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "data/ini_file.h"
#include "platform/instance_lock.h"
#include "store/store_settings.h"
#include "store/store_sync.h"

namespace fs = std::filesystem;

namespace {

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
    "\n"
    "Exit status: 0 stopped, or no store configured, or already served;\n"
    "1 the settings cannot be used; 2 the command line was wrong.\n";

std::atomic<bool> stopRequested{false};

void RequestStop(int) {
    stopRequested = true;
}

struct Arguments {
    fs::path folder;
    fs::path settings;
    fs::path log;
};

std::ostream* logStream = &std::cerr;
std::mutex logMutex;

void Log(const std::string& line) {
    std::time_t now = std::time(nullptr);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
    std::lock_guard<std::mutex> hold(logMutex);
    *logStream << stamp << " pos-sync[" << getpid() << "] " << line << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
    Arguments arguments;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if ((a == "--settings" || a == "--log") && i + 1 < argc) {
            (a == "--log" ? arguments.log : arguments.settings) = argv[++i];
        } else if (!a.empty() && a[0] != '-' && arguments.folder.empty()) {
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
    std::ofstream logFile;
    if (!arguments.log.empty()) {
        logFile.open(arguments.log, std::ios::app);
        if (logFile)
            logStream = &logFile;
    }
    std::error_code ec;
    const fs::path folder = fs::absolute(arguments.folder, ec);
    const fs::path settingsFile =
        arguments.settings.empty() ? pos::FindSettingsFile(folder) : arguments.settings;
    const pos::store::StoreSetting store = pos::store::ReadStoreSetting(pos::IniFile(settingsFile));
    if (store.kind == pos::store::StoreSetting::Kind::None) {
        Log("没有配置门店（" + settingsFile.string() + " 中没有 [Store]），不需要同步");
        return 0;
    }
    if (store.kind == pos::store::StoreSetting::Kind::Broken) {
        Log(store.problem);
        return 1;
    }
    std::optional<pos::InstanceLock> lock;
    try {
        lock = pos::InstanceLock::TryAcquire(folder / "pos-sync.lock");
    } catch (const std::exception& e) {
        Log(std::string("无法取得同步锁：") + e.what());
        return 1;
    }
    if (!lock)
        return 0;  // another pos-sync serves this folder

    std::signal(SIGTERM, RequestStop);
    std::signal(SIGINT, RequestStop);
    std::signal(SIGPIPE, SIG_IGN);
    // The station's files may be busy for a moment (the station starting,
    // a copy being put back): tried again until they open or a stop comes.
    std::string failed;
    while (!stopRequested) {
        try {
            pos::store::StoreSync sync(folder, store.settings, Log);
            Log("开始同步 " + folder.string() + "，收银台 " + store.settings.till);
            sync.Run(stopRequested);
            Log("同步停止");
            return 0;
        } catch (const std::exception& e) {
            if (failed != e.what())
                Log(std::string("无法打开站点的文件，稍后重试：") + e.what());
            failed = e.what();
        }
        for (int i = 0; i < 30 && !stopRequested; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return 0;
}
