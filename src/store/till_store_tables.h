#pragma once

#include <string>

namespace pos::data {
class Connection;
}

namespace pos::store {

// The till's side of a store, in its own files: the sales outbox in the sales
// file; the goods outbox and the last goods revision applied in the goods file.
// Created only for a till with a store; "if not exists", so any process may call it.
void CreateTillStoreTables(data::Connection& goods, data::Connection& sales);

// Temporary triggers on these connections only: every deletion or change in
// maintick and tick becomes a sales outbox entry (settlements add theirs
// through RecordSettledTicket), every change to Goods and GoodsIDList a
// goods outbox entry, in the transaction that makes the change. The sync
// process's own connections have none, so goods it applies do not go back up.
void RecordChangesForStore(data::Connection& goods, data::Connection& sales);

// A settled ticket noted for the store in the open transaction that stores
// it; nothing on a connection that does not record. Its outbox entry, head
// and lines, is made by MakeSettledEntries, or by the triggers before the
// ticket first changes.
void RecordSettledTicket(data::Connection& sales, const std::string& ticket);

// Notes a stored ticket as settled again, on any connection: its entry is made
// anew and sent (the store lost it).
void NoteTicketToSendAgain(data::Connection& sales, const std::string& ticket);

// The settled tickets noted so far become outbox entries, in one transaction
// of the sales file, in the order they were settled.
void MakeSettledEntries(data::Connection& sales);

// Goods triggers only (with the goods outbox when missing): for a goods file
// opened by itself, and again after the goods tables were rebuilt (dropping
// a table drops its triggers).
void RecordGoodsChangesForStore(data::Connection& goods);

// The till's store memory in the goods file (store_state), by name: read as
// text ("" when absent) or integer (0), written as given or raised (never
// lowered).
std::string ReadTillState(data::Connection& goods, const std::string& name);
long long ReadTillStateNumber(data::Connection& goods, const std::string& name);
void WriteTillState(data::Connection& goods, const std::string& name, const std::string& value);
void WriteTillState(data::Connection& goods, const std::string& name, long long value);
void RaiseTillState(data::Connection& goods, const std::string& name, long long value);

// Notes, in the open transaction of the sales file, that the store has
// applied this installation's entries up to `entry` (never lowers it).
void NoteConfirmedEntry(data::Connection& sales, long long entry);
// The same, set to `entry` even when lower: the store went back in time, or
// a copied folder starts as an installation of its own.
void SetConfirmedEntry(data::Connection& sales, long long entry);

// Entries up to `entry` are gone from the outbox (sent, dropped) or belong to
// numbers the store has already: later ones are numbered above it.
void RaiseOutboxFloor(data::Connection& sales, long long entry);

// The highest entry number handed out or set aside (0 before any).
long long LastOutboxEntry(data::Connection& sales);

// The shut-down purge is the till's own housekeeping: its deletions stay here.
// What waits to be sent becomes its entries first.
void StopRecordingSales(data::Connection& sales);

}  // namespace pos::store
