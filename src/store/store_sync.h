#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "data/station_databases.h"
#include "store/store_settings.h"
#include "store/sync_status.h"
#include "store/till_identity.h"

namespace pos::store {

class PgConnection;

// The sync of one station folder with its store: sales up, goods both ways.
// Its own connections to the till's files and to the server, so the station
// never waits for it.
class StoreSync {
public:
    using Log = std::function<void(const std::string&)>;

    // Opens the till's files (throws DatabaseError) and creates the till's
    // store tables when they are missing. Does not touch the server yet.
    StoreSync(std::filesystem::path folder, StoreSettings settings, Log log);
    ~StoreSync();
    StoreSync(const StoreSync&) = delete;
    StoreSync& operator=(const StoreSync&) = delete;

    // One round: connect when not connected, send every waiting entry, fetch
    // the goods changed on the server. Throws StoreError when the server could
    // not be reached or refused (the connection is dropped, the next round
    // connects again) and DatabaseError for the till's files.
    void Round();

    // Rounds until `stop`, waiting `idle` between them for new entries or for
    // the server's goods notice, and a few seconds after a failure. Writes the
    // status file after every round that changed it, and every second.
    void Run(const std::atomic<bool>& stop,
             std::chrono::milliseconds idle = std::chrono::milliseconds(25));

    SyncStatus Status() const { return status_; }

private:
    void Connect();
    // The store refused this till (another holds its code, or the schema does
    // not match): said in the status, and thrown to retry later.
    [[noreturn]] void Refused(const std::string& problem);
    void DropInheritedEntries();
    void Note(const std::string& line) {
        if (log_)
            log_(line);
    }
    void RefreshWaiting();
    void Publish(bool force);

    std::filesystem::path folder_;
    StoreSettings settings_;
    Log log_;
    data::StationDatabases databases_;
    std::unique_ptr<PgConnection> pg_;
    TillIdentity identity_;
    SyncStatus status_;
    std::string published_;
    double publishedAt_ = 0;
};

}  // namespace pos::store
