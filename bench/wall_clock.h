#pragma once

#include <chrono>

namespace pos::bench {

// Seconds since the epoch on the wall clock, the clock the store server stamps
// a ticket's arrival with (clock_timestamp()) when it runs on this machine.
inline double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace pos::bench
