#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace pos::store {

// What the sync process last said of itself, in the station folder's
// store-sync.status, for the station's status bar.
struct SyncStatus {
    enum class State { Starting, Online, Offline, Refused };
    State state = State::Starting;
    long long salesWaiting = 0;  // outbox entries not yet on the server
    long long goodsWaiting = 0;
    std::optional<double> oldestSale;  // seconds since 1970 of the oldest entry waiting
    std::string lastError;             // empty when the last round went well
    std::string problem;               // for Refused: why the store will not take this till
    long long restored = 0;            // tickets brought back from the store since start
    long long setAside = 0;            // tickets the store kept aside since start
    double written = 0;                // seconds since 1970
    long long pid = 0;
};

inline constexpr const char* kStatusFileName = "store-sync.status";
// A status older than this means no sync process serves the folder.
inline constexpr double kStatusStaleSeconds = 15;

// Written beside, then renamed over, so a reader never sees half of it.
void WriteSyncStatus(const std::filesystem::path& folder, const SyncStatus& status);
// nullopt when there is none or it cannot be read.
// For the box at the cashier's login: what the administrator must do about a
// till the store refuses; empty when it is not refused.
std::string RefusalAdvice(const std::optional<SyncStatus>& status, const std::string& till);

std::optional<SyncStatus> ReadSyncStatus(const std::filesystem::path& folder);

// The status bar's text at `now` (seconds since 1970), in Chinese: the state,
// what waits and for how long, and the last error.
std::string StatusPanelText(const std::optional<SyncStatus>& status, double now);

// Seconds since 1970, to the millisecond.
double SecondsNow();

}  // namespace pos::store
