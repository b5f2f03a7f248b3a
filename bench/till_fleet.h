#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace pos::bench {

// One ticket a till settled: the till's code, the ticket's number, and the
// wall clock right after its settlement returned, in seconds since the epoch
// (the server stamps arrivals on the same clock).
struct SettledTicket {
    std::string till;
    std::string ticket;
    double settledAt = 0;
};

// Tills of one store on this machine as a shop runs them: each a station
// folder of its own joined to the store, settling through the station's own
// settlement, with pos-sync's loop running beside it in a thread of its own,
// woken by its watch on the station's files.
class TillFleet {
public:
    // `count` tills T001, T002, ... of the store at `server`; their syncs
    // start at once.
    TillFleet(const std::string& server, int count);
    // Stops the syncs and waits for them; each sees the stop within its
    // heartbeat, as pos-sync does.
    ~TillFleet();
    TillFleet(const TillFleet&) = delete;
    TillFleet& operator=(const TillFleet&) = delete;

    int Count() const { return static_cast<int>(tills_.size()); }

    // Every till settles a 3-line ticket each `interval` for `span`, each in a
    // thread of its own; back to back when `interval` is zero. Till i settles
    // first at i/N of the interval, so the tills do not all settle at once.
    // Throws the first settlement that failed.
    std::vector<SettledTicket> Settle(std::chrono::milliseconds interval,
                                      std::chrono::milliseconds span);

    // Tills whose sync could not watch the station's files and looks only
    // once a second instead: the kernel's limit on inotify instances of one
    // user is reached long before a shop's tills would each reach their own.
    int TillsWithoutWatch() const;

    // What a sync said last, with its till's code: its connection, or why a
    // round failed.
    std::string LastNote() const;

private:
    struct Till;
    void Note(const std::string& line);

    mutable std::mutex noteMutex_;
    std::string lastNote_;
    std::vector<std::unique_ptr<Till>> tills_;
    std::atomic<bool> stop_{false};
};

}  // namespace pos::bench
