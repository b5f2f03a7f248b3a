/*
 * Runs a fleet of tills against one store server, each with its own login, station and StoreSync.
 * The constructor builds every till and then starts each sync's Run loop on its own thread, all
 * sharing the stop_ flag. The destructor, or a failure during construction, sets stop_ and joins
 * those threads. Settle makes every till settle tickets at a set pace for a span, each on its own
 * thread, and merges what they settled. Log lines and sync errors go through Note, which keeps
 * only the latest line under a mutex for LastNote.
 */
#include "till_fleet.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "common/date_time.h"
#include "store/pg_connection.h"
#include "store/store_sync.h"
#include "store/till_logins.h"
#include "support/store_till.h"
#include "wall_clock.h"

namespace pos::bench {
namespace {

using Clock = std::chrono::steady_clock;

// Pads to at least three digits: 7 gives "T007", and 1234 gives "T1234".
std::string TillCode(int n) {
    std::string digits = std::to_string(n);
    return "T" + std::string(digits.size() < 3 ? 3 - digits.size() : 0, '0') + digits;
}

// inotify instances this process holds: one for each sync that watches.
int InotifyInstances() {
    int n = 0;
    std::error_code ec;
    // With the error_code overload, an unreadable /proc/self/fd counts zero instead of throwing.
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        std::error_code linkError;
        const auto target = std::filesystem::read_symlink(fd.path(), linkError);
        if (!linkError && target.string() == "anon_inode:inotify")
            ++n;
    }
    return n;
}

// The till's own login, as pos-store add-till makes it: each till speaks
// through the store's functions as itself, as it would in a shop. (The
// throwaway server trusts local connections, so no password goes with it.)
std::string OwnLogin(const std::string& server, const std::string& code) {
    store::PgConnection admin(server);
    // Appends the till's own login as user= to the server's connection string, formatted by
    // ConninfoValue.
    return server + " user=" + store::ConninfoValue(store::AddTillLogin(admin, code).login);
}

}  // namespace

struct TillFleet::Till {
    // Members initialise in declaration order: code, then station, then sync. sync needs station's
    // folder and settings, and its log lambda uses code, so reordering these fields breaks
    // construction.
    Till(const std::string& server, std::string tillCode, const store::StoreSync::Log& log)
        : code(std::move(tillCode)),
          station(OwnLogin(server, code), code),
          sync(station.Dir(), station.Settings(),
               [this, log](const std::string& line) { log(code + ": " + line); }) {}

    std::string code;
    test::StoreTill station;
    store::StoreSync sync;
    // Started by the TillFleet constructor once every till exists.
    std::thread runner;
};

TillFleet::TillFleet(const std::string& server, int count) {
    try {
        const store::StoreSync::Log log = [this](const std::string& line) { Note(line); };
        for (int i = 1; i <= count; ++i)
            tills_.push_back(std::make_unique<Till>(server, TillCode(i), log));
        for (auto& till : tills_) {
            // Captures the Till object itself. Each Till is owned by a unique_ptr, so its address
            // does not move with the vector.
            till->runner = std::thread([&till = *till, this] {
                // What pos-sync's loop cannot take in its stride ends this
                // till's sync, not the program.
                try {
                    till.sync.Run(stop_);
                } catch (const std::exception& e) {
                    Note(till.code + ": the sync stopped: " + e.what());
                }
            });
        }
    } catch (...) {
        // The destructor does not run for a partly built fleet. The threads already started are
        // stopped and joined here, because destroying a joinable std::thread terminates the
        // program.
        stop_ = true;
        for (auto& till : tills_) {
            if (till->runner.joinable())
                till->runner.join();
        }
        throw;
    }
}

TillFleet::~TillFleet() {
    // Every sync loop watches stop_, so each join returns once its loop sees it.
    stop_ = true;
    for (auto& till : tills_) {
        if (till->runner.joinable())
            till->runner.join();
    }
}

std::vector<SettledTicket> TillFleet::Settle(std::chrono::milliseconds interval,
                                             std::chrono::milliseconds span) {
    const auto start = Clock::now();
    const auto end = start + span;
    const auto n = static_cast<std::int64_t>(tills_.size());
    std::vector<std::vector<SettledTicket>> settled(tills_.size());
    std::vector<std::string> failures(tills_.size());
    {
        // The jthreads join when this block ends, before the results are read.
        std::vector<std::jthread> settling;
        for (std::int64_t i = 0; i < n; ++i) {
            settling.emplace_back([&, i] {
                Till& till = *tills_[i];
                // Spreads the first settlements over one interval. With interval 1000 ms and n =
                // 10, till 3 starts at 300 ms. With interval 0, all tills start at once.
                const auto first =
                    start + std::chrono::duration_cast<Clock::duration>(interval) * i / n;
                try {
                    // Behind its pace, a till settles at once (a queue at the till).
                    for (auto next = first; next < end && Clock::now() < end; next += interval) {
                        std::this_thread::sleep_until(next);
                        std::string number = till.station.Settle(3, DateTime::Now());
                        // Wall-clock seconds taken after Settle returned, comparable with the
                        // server's epoch arrival stamps.
                        settled[i].push_back({till.code, std::move(number), WallSeconds()});
                    }
                } catch (const std::exception& e) {
                    // Each thread writes only its own slot, so no lock is needed.
                    failures[i] = till.code + ": " + e.what();
                }
            });
        }
    }
    // Throws the first failure in till order, and that call's settled tickets are dropped.
    for (const std::string& failure : failures) {
        if (!failure.empty())
            throw std::runtime_error(failure);
    }
    std::vector<SettledTicket> all;
    for (auto& tickets : settled)
        std::move(tickets.begin(), tickets.end(), std::back_inserter(all));
    return all;
}

int TillFleet::TillsWithoutWatch() const {
    // Counts every inotify instance in the process, so another watcher would hide a till. The
    // result is clamped at zero.
    return std::max(0, Count() - InotifyInstances());
}

// Called from every sync thread. Only the latest line is kept.
void TillFleet::Note(const std::string& line) {
    const std::lock_guard lock(noteMutex_);
    lastNote_ = line;
}

std::string TillFleet::LastNote() const {
    const std::lock_guard lock(noteMutex_);
    return lastNote_;
}

}  // namespace pos::bench
