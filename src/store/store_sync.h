#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "data/station_databases.h"
#include "store/store_settings.h"
#include "store/sync_status.h"
#include "store/till_identity.h"

namespace pos::store {

class FolderWatch;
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

    // Rounds until `stop`. Between them it sleeps until the station writes
    // one of its files or the server says goods changed, and a few seconds
    // after a failure. Writes the status file when it changed, and every
    // `heartbeat` when nothing does. A signal ends the sleep at once; a stop
    // set by another thread is seen within `heartbeat`.
    void Run(const std::atomic<bool>& stop,
             std::chrono::milliseconds heartbeat = std::chrono::milliseconds(5000));

    // Opens the till's files again when the sales or the goods file at their
    // paths is no longer the one open (a copy was put back): the sync must
    // send the new file's entries, not the old one's. Drops the server
    // connection then, so the next round connects afresh. Throws
    // DatabaseError when the files cannot be opened; the next call tries again.
    void ReopenIfReplaced();

    SyncStatus Status() const { return status_; }

private:
    // Device and inode of a file, to tell a file put in its place.
    struct FileIdentity {
        unsigned long long device = 0;
        unsigned long long inode = 0;
        bool operator==(const FileIdentity&) const = default;
    };
    static std::optional<FileIdentity> IdentityOf(const std::filesystem::path& file);

    void OpenFiles();
    void Connect();
    // The store refused this till (another holds its code, or the schema does
    // not match): said in the status, and thrown to retry later.
    [[noreturn]] void Refused(const std::string& problem);
    void DropInheritedEntries();
    // Goods both ways; false when a transaction at the server held them up.
    bool SyncGoods();
    // Sleeps until the files or the server have news, `longest` passed, or
    // `stop`; writes the heartbeat status meanwhile. True when woken by news.
    bool WaitForNews(const std::atomic<bool>& stop, std::chrono::milliseconds longest,
                     bool wakeOnNews);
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
    std::unique_ptr<FolderWatch> watch_;  // while Run runs
    SyncStatus status_;
    std::optional<FileIdentity> salesIdentity_;
    std::optional<FileIdentity> goodsIdentity_;
    std::string published_;
    double publishedAt_ = 0;
    std::chrono::milliseconds heartbeat_{5000};
    // Until when a commit of the station may still land after its writes.
    std::chrono::steady_clock::time_point filesWrittenUntil_;
};

}  // namespace pos::store
