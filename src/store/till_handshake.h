#pragma once

#include <string>

#include "store/store_transfer.h"

namespace pos::data {
class Connection;
}

namespace pos::store {

class PgConnection;
struct TillIdentity;

// What the server answers a till that says who it is.
struct Greeting {
    enum class State { Accepted, Refused, Replaced };
    State state = State::Refused;
    long long lastEntry = 0;  // the highest of this installation's entries applied
    std::string ticketHigh;   // the highest ticket number the store holds for the code
    bool takeover = false;    // this installation took the code over: it gets the tickets
};

Greeting Greet(PgConnection& pg, const std::string& till, const TillIdentity& identity,
               const Outboxes& waiting);

// Numbering goes on above what the store has seen of this till: the sales
// outbox above `entry`, the ticket counter above the counter of `ticket`.
// Both are remembered in the goods file, so a sales file that goes back in
// time later is set forward before anything is sold on it, server or not.
void ContinueNumbering(data::Connection& goods, data::Connection& sales, long long entry,
                       const std::string& ticket);

// Remembers in the goods file what the store has of this till, for
// ContinueNumberingFromMemory.
void RememberStoreProgress(data::Connection& goods, long long entry, const std::string& ticket);

// The same from what the goods file remembers: at the station's start.
void ContinueNumberingFromMemory(data::Connection& goods, data::Connection& sales);

struct Healing {
    int restored = 0;  // tickets brought back
    int removed = 0;   // tickets deleted again
};

// Makes the sales file agree with the store again: after a takeover it brings
// in every ticket of the code the file lacks; otherwise, when the store has
// applied more of this installation than the file knows (the file went back
// in time), it brings in the tickets of those entries and deletes again the
// tickets those entries deleted. A ticket the till deleted since (its
// deletion still waiting to go up) stays deleted. Records `serverLastEntry`
// as known, in the same transaction.
Healing HealFromStore(data::Connection& sales, PgConnection& pg, const std::string& till,
                      const TillIdentity& identity, bool takeover, long long serverLastEntry);

// When the store has applied less of this installation than it confirmed
// (the server went back to an older backup), the tickets settled here since
// the till joined that the store lacks become settled entries again, each
// once, and the confirmed entry goes back to the store's. Tells the store
// how many; returns them.
int ResendWhatTheStoreLost(data::Connection& sales, PgConnection& pg, const std::string& till,
                           const TillIdentity& identity, long long serverLastEntry);

// The last outbox entry the store confirmed, as the sales file knows it.
long long ConfirmedEntry(data::Connection& sales);

// The counter in a ticket number: its trailing digits (0 when none).
long long TicketCounterOf(const std::string& ticket);

}  // namespace pos::store
