/*
 * Brings a till's sales file back into agreement with what the store server holds of this
 * installation, and keeps local numbering above what the store has seen. Greet reports the outbox
 * backlog and reads the server's answer. HealFromStore restores or re-deletes tickets when the
 * server is ahead of the file or a takeover happened, and ResendWhatTheStoreLost queues settled
 * tickets again when the server is behind. ContinueNumbering records the server's marks in the
 * goods file, then pushes the sales outbox floor and ticket counter forward;
 * ContinueNumberingFromMemory repeats that from the goods file alone.
 */
#include "store/till_handshake.h"

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "data/connection.h"
#include "data/transaction.h"
#include "store/pg_connection.h"
#include "store/till_identity.h"
#include "store/till_rows.h"
#include "store/till_store_tables.h"

namespace pos::store {
namespace {

// Each ticket as the till stores it: the head's and the lines' values in
// column order, money back in ten-thousandths.
constexpr const char* kTicketsToRestore =
    "select ticket, head, lines from store_tickets_to_restore($1, $2::boolean, $3::uuid, "
    "$4::bigint)";

// Tickets this installation deleted after the entry the file knows.
constexpr const char* kDeletedSince =
    "select ticket, settled_at, due from store_deleted_since($1, $2::uuid, $3::bigint)";

// A head goes only if its date and amount still match what the server recorded, so another ticket
// that reused the number stays; `is` also matches when both sides are null.
constexpr const char* kDeleteHead =
    "delete from maintick where 发票编号 = ?1 and 日期 is ?2 and 应收 is ?3";
// Run only after the head delete changed a row, so lines of a ticket that did not match are kept.
constexpr const char* kDeleteLines = "delete from tick where 发票编号 = ?1";

// ?1 is one JSON array holding the head's values in column order; `->> n` takes element n.
constexpr const char* kRestoreHead =
    "insert into maintick (发票编号, 应收, 实收, 找零, 日期, 发票标识, 条形码, 发票代码) "
    "select ?1 ->> 0, ?1 ->> 1, ?1 ->> 2, ?1 ->> 3, ?1 ->> 4, ?1 ->> 5, ?1 ->> 6, ?1 ->> 7";

// ?1 is a JSON array of line arrays: json_each yields one row per line, so one statement inserts
// them all.
constexpr const char* kRestoreLines =
    "insert into tick (发票编号, 序号, 商品编码, 品名, 单位, 单价, 数量, 金额, 利润) "
    "select value ->> 0, value ->> 1, value ->> 2, value ->> 3, value ->> 4, value ->> 5, "
    "value ->> 6, value ->> 7, value ->> 8 from json_each(?1)";

constexpr const char* kPresentHere = "select exists (select 1 from maintick where 发票编号 = ?1)";

// Deleted here with the deletion not yet on the server: read once, not per
// ticket, since the outbox of a till long cut off is large and the station
// waits for this transaction to sell.
std::set<std::string> DeletionsWaiting(data::Connection& sales) {
    // The ticket number is read from the JSON of each queued delete of a maintick row.
    TillStatement read(sales.Handle(),
                       "select row ->> '$.发票编号' from store_outbox where tbl = 'maintick' and "
                       "op = 'delete'");
    std::set<std::string> numbers;
    while (read.Step())
        numbers.insert(read.Text(0));
    return numbers;
}

// The outbox's numbering and the ticket counter set forward, never back.
void SetForward(data::Connection& sales, long long entry, long long counter) {
    // Both moves commit together. A mark of 0 means unknown and is skipped.
    data::Transaction transaction(sales);
    if (entry > 0)
        RaiseOutboxFloor(sales, entry);
    // Only the first Ticknum row changes, and only when its counter (null counting as 0) is lower,
    // so the counter never goes back.
    if (counter > 0) {
        TillStatement(sales.Handle(),
                      "update Ticknum set 发票号数 = ?1 where rowid = (select min(rowid) from "
                      "Ticknum) and coalesce(发票号数, 0) < ?1",
                      {counter})
            .Run();
    }
    transaction.Commit();
}

}  // namespace

// Scans back over trailing digits and keeps at most 18, which always fit a long long. For
// "A01-000123" the digits are "000123", giving 123; "ABC" gives 0.
long long TicketCounterOf(const std::string& ticket) {
    std::size_t start = ticket.size();
    while (start > 0 && ticket[start - 1] >= '0' && ticket[start - 1] <= '9')
        --start;
    const std::string digits = ticket.substr(start, 18);
    return digits.empty() ? 0 : std::stoll(digits);
}

// One row comes back. Any state other than "ok" or "replaced" counts as refused, and takeover is
// true only for the text "t". With no waiting sale, the oldest time goes as SQL null.
Greeting Greet(PgConnection& pg, const std::string& till, const TillIdentity& identity,
               const Outboxes& waiting) {
    const PgResult r = pg.Exec(
        "select state, last_entry, ticket_high, takeover from store_hello($1, $2::uuid, "
        "$3::bigint, $4::double precision)",
        {till, identity.installation, std::to_string(waiting.salesEntries),
         waiting.oldestSale ? std::optional<std::string>(std::to_string(*waiting.oldestSale))
                            : std::nullopt});
    Greeting g;
    const std::string state = r.Text(0, 0);
    g.state = state == "ok"         ? Greeting::State::Accepted
              : state == "replaced" ? Greeting::State::Replaced
                                    : Greeting::State::Refused;
    g.lastEntry = r.Integer(0, 1);
    g.ticketHigh = r.Text(0, 2);
    g.takeover = r.Text(0, 3) == "t";
    return g;
}

// Both marks are written in one goods transaction, the ticket one as its counter.
void RememberStoreProgress(data::Connection& goods, long long entry, const std::string& ticket) {
    data::Transaction transaction(goods);
    RaiseTillState(goods, "entry_high", entry);
    RaiseTillState(goods, "ticket_high", TicketCounterOf(ticket));
    transaction.Commit();
}

// The goods file is written first, so if setting the sales file forward fails, the next start can
// still do it from memory.
void ContinueNumbering(data::Connection& goods, data::Connection& sales, long long entry,
                       const std::string& ticket) {
    RememberStoreProgress(goods, entry, ticket);
    SetForward(sales, entry, TicketCounterOf(ticket));
}

// An absent mark reaching SetForward as 0 is skipped there.
void ContinueNumberingFromMemory(data::Connection& goods, data::Connection& sales) {
    SetForward(sales, ReadTillStateNumber(goods, "entry_high"),
               ReadTillStateNumber(goods, "ticket_high"));
}

// 0 when the sales file has no confirmed entry yet.
long long ConfirmedEntry(data::Connection& sales) {
    TillStatement read(sales.Handle(),
                       "select value from store_sales_state where name = 'confirmed'");
    return read.Step() ? read.Integer(0) : 0;
}

// Both server queries run before the local transaction opens, so the sales file is held only for
// local writes. Deletions come before restores.
Healing HealFromStore(data::Connection& sales, PgConnection& pg, const std::string& till,
                      const TillIdentity& identity, bool takeover, long long serverLastEntry) {
    Healing healing;
    const long long confirmed = ConfirmedEntry(sales);
    // Nothing to heal and the confirmed entry is left as it is.
    if (!takeover && serverLastEntry <= confirmed)
        return healing;
    const PgResult tickets =
        pg.Exec(kTicketsToRestore,
                {till, takeover ? "t" : "f", identity.installation, std::to_string(confirmed)});
    const PgResult deleted =
        pg.Exec(kDeletedSince, {till, identity.installation, std::to_string(confirmed)});
    data::Transaction transaction(sales);
    for (int row = 0; row < deleted.Rows(); ++row) {
        const std::string number = deleted.Text(row, 0);
        TillStatement head(
            sales.Handle(), kDeleteHead,
            {number, deleted.IsNull(row, 1) ? TillValue{} : TillValue{deleted.Text(row, 1)},
             deleted.IsNull(row, 2) ? TillValue{} : TillValue{deleted.Integer(row, 2)}});
        head.Run();
        // The lines are removed and the ticket counted only when the head matched and was removed.
        if (sqlite3_changes(sales.Handle()) > 0) {
            TillStatement(sales.Handle(), kDeleteLines, {number}).Run();
            ++healing.removed;
        }
    }
    // A restore skips any ticket whose local deletion still waits to go up, so it stays deleted.
    const std::set<std::string> deletedHere = DeletionsWaiting(sales);
    for (int row = 0; row < tickets.Rows(); ++row) {
        if (deletedHere.count(tickets.Text(row, 0)) > 0)
            continue;
        // A ticket already present is not inserted twice, so running this again restores nothing
        // new.
        TillStatement present(sales.Handle(), kPresentHere, {tickets.Text(row, 0)});
        present.Step();
        if (present.Integer(0) != 0)
            continue;
        TillStatement(sales.Handle(), kRestoreHead, {tickets.Text(row, 1)}).Run();
        TillStatement(sales.Handle(), kRestoreLines, {tickets.Text(row, 2)}).Run();
        ++healing.restored;
    }
    // Written in the same transaction, so the file never records the server's entry without the
    // tickets that go with it.
    NoteConfirmedEntry(sales, serverLastEntry);
    transaction.Commit();
    return healing;
}

// Only runs when the server is behind the confirmed entry, such as a server restored from an older
// backup.
int ResendWhatTheStoreLost(data::Connection& sales, PgConnection& pg, const std::string& till,
                           const TillIdentity& identity, long long serverLastEntry) {
    if (serverLastEntry >= ConfirmedEntry(sales))
        return 0;
    const PgResult held = pg.Exec("select store_ticket_numbers($1)", {till});
    std::set<std::string> onServer;
    for (int row = 0; row < held.Rows(); ++row)
        onServer.insert(held.Text(row, 0));
    // Tickets whose counter is at or below recording_from predate the till's joining and are never
    // resent; 0 when unset, so every counter counts.
    long long from = 0;
    {
        TillStatement read(sales.Handle(),
                           "select value from store_sales_state where name = 'recording_from'");
        if (read.Step())
            from = read.Integer(0);
    }
    int resent = 0;
    data::Transaction transaction(sales);
    {
        // Tickets whose entry still waits here go up anyway.
        TillStatement here(sales.Handle(),
                           "select 发票编号 from maintick where 发票编号 not in (select ticket "
                           "from store_settled) and 发票编号 not in (select row ->> '$[0]' from "
                           "store_outbox where tbl = 'ticket') order by 发票编号");
        std::vector<std::string> lost;
        while (here.Step()) {
            const std::string number = here.Text(0);
            // With recording_from 100, a ticket "X0000105" (counter 105) missing on the server is
            // queued again; "X0000099" is not.
            if (TicketCounterOf(number) > from && onServer.count(number) == 0)
                lost.push_back(number);
        }
        // Ends the read before the same connection is written to.
        here.Reset();
        for (const auto& number : lost)
            NoteTicketToSendAgain(sales, number);
        resent = static_cast<int>(lost.size());
    }
    // Lowering the confirmed entry to the server's makes the next round see no gap, so each ticket
    // is queued only once.
    SetConfirmedEntry(sales, serverLastEntry);
    transaction.Commit();
    // Told after the local commit; a failure here leaves the queued tickets in place.
    if (resent > 0) {
        pg.Exec("select store_note_resent($1, $2::uuid, $3::bigint)",
                {till, identity.installation, std::to_string(resent)});
    }
    return resent;
}

}  // namespace pos::store
