#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "common/date_time.h"

namespace pos {

class MessageBoxes;

// What the station takes from the machine it runs on, passed in so tests can
// give each run its own folder, lock, devices and clock.
struct StationEnvironment {
    MessageBoxes* boxes = nullptr;
    std::filesystem::path workDir;     // the databases and "lpt1"
    std::filesystem::path programDir;  // setup.ini
    std::filesystem::path instanceLockFile = "/tmp/LXPosFF.lock";
    std::function<DateTime()> now = [] { return DateTime::Now(); };
    // The serial device of customer-display port n (1 to 4) when setup.ini
    // names none.
    std::function<std::filesystem::path(int)> displayDevice = [](int port) {
        return std::filesystem::path("/dev/ttyS" + std::to_string(port - 1));
    };
    // Asks the program to end once the running handler is done.
    std::function<void()> terminate;
    // Shows the splash for its whole run; empty for none.
    std::function<void()> showSplash;
};

}  // namespace pos
