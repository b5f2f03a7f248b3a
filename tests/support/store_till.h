#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backoffice/reports.h"
#include "common/date_time.h"
#include "ticket_core/ticket_number.h"
#include "store/store_settings.h"
#include "store/store_sync.h"
#include "support/station_folder_fixture.h"
#include "support/throwaway_postgres.h"

namespace pos::test {

// A station folder joined to a store: [Store] in its setup.ini, its files
// opened as the station opens them with the store's recording on, a few
// generated goods to sell, and a sync that runs here when asked.
class StoreTill {
public:
    StoreTill(const std::string& server, const std::string& till, int goods = 20);

    const std::filesystem::path& Dir() const { return folder_.Dir(); }
    data::StationDatabases& Databases() { return folder_.Databases(); }
    const store::StoreSettings& Settings() const { return settings_; }

    // Settles a ticket of `lines` lines at `when` through the station's own
    // settlement; returns its number.
    std::string Settle(int lines, DateTime when);

    // Every settled ticket of the sales file as a settlement's outbox entry,
    // for sales generated straight into the file.
    void RecordStoredTickets();

    // Sync rounds until nothing waits (or throws what the round threw).
    void SyncNow();
    // Sales outbox entries waiting.
    long long SalesWaiting();
    // What the sync has logged so far.
    const std::vector<std::string>& Log() const { return log_; }

    // The till's own daily figures of `day`, and per goods over a span.
    SalesFigures Daily(DateTime day);

private:
    StationFolder folder_;
    store::StoreSettings settings_;
    std::optional<TicketNumber> number_;
    std::unique_ptr<store::StoreSync> sync_;
    std::vector<std::string> log_;
};

// Settles, through the station's own settlement, a ticket numbered `number`
// of one line for each goods index in `goods` (of the generated goods) at
// `when`; the number then moves on. Throws when it was not settled.
std::string SettleGeneratedGoods(data::StationDatabases& databases,
                                 const std::filesystem::path& dir, TicketNumber& number,
                                 const std::vector<int>& goods, DateTime when);

// The goods id of the n-th generated goods (0-based), as GenerateGoods names it.
std::string GeneratedGoodsId(int n);

// A new database of `server` (the shared throwaway server unless told) with
// the store's schema, as `pos-store init` makes it; returns its connection
// string over the server's Unix socket.
std::string CreateStoreServer(const std::string& name,
                              ThrowawayPostgres& server = SharedPostgres());

// Writes the [Store] section into the settings of folder `dir`.
void JoinStore(const std::filesystem::path& dir, const std::string& server,
               const std::string& till);

}  // namespace pos::test
