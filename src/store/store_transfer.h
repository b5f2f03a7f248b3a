#pragma once

#include <optional>
#include <string>

namespace pos::data {
class Connection;
}

namespace pos::store {

class PgConnection;

struct TillIdentity;

struct SalesUpload {
    int sent = 0;
    bool refused = false;     // another installation speaks for the code now
    int setAside = 0;         // tickets the store holds differently under their numbers
    long long lastEntry = 0;  // the highest entry of this installation applied
    std::string ticketHigh;   // the highest ticket number the store holds for the code
};

// Sends up to `batch` of the oldest sales outbox entries to the server in one
// server transaction, then removes them from the outbox and notes them as
// confirmed. Entries the server applied before (a crash between its commit
// and the removal) are known there by number and digest and skipped.
// Only entries up to `upTo` go: those the goods file already remembers as
// possibly on the store (the station keeps adding entries meanwhile).
SalesUpload UploadSales(data::Connection& sales, PgConnection& pg, const std::string& till,
                        const TillIdentity& identity, int batch, long long upTo);

struct GoodsUpload {
    int articles = 0;   // sent
    int conflicts = 0;  // overwrote a change this till had not seen; kept on the server
};

// The highest entry and ticket number waiting in the sales outbox (0 and
// empty when none): what the store may hold of this till once they are sent.
struct WaitingHigh {
    long long entry = 0;
    std::string ticket;
};
WaitingHigh HighestWaiting(data::Connection& sales);

// Sends the articles of up to `batch` goods outbox entries as they stand now on
// the till, each with its barcodes (none and no goods row: deleted).
GoodsUpload UploadGoods(data::Connection& goods, PgConnection& pg, const std::string& till,
                        int batch);

// Applies up to `batch` articles changed on the server since the revision this
// till applied last, and that revision, in one transaction of the goods file.
// An article with an edit of this till still to go up is left as it is: that
// edit goes up next and comes back down. Returns how many articles came.
int DownloadGoods(data::Connection& goods, PgConnection& pg, int batch);

// The last goods revision applied on this till (0 before the first).
long long AppliedGoodsRevision(data::Connection& goods);

// What waits to go up, and since when (seconds since 1970) the oldest sale.
struct Outboxes {
    long long salesEntries = 0;
    long long goodsEntries = 0;
    std::optional<double> oldestSale;
};
Outboxes ReadOutboxes(data::Connection& goods, data::Connection& sales);

}  // namespace pos::store
