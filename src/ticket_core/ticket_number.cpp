/*
 * Reads and writes the ticket counter in the sales file's Ticknum table. LoadNextTicketNumber
 * gives the number after the stored one. SaveTicketCounter writes a number back but never moves a
 * same-prefix counter backwards. CatchUpTicketNumber moves a number in hand forward when the file
 * went past it.
 */
#include "ticket_core/ticket_number.h"

#include "common/number_text.h"
#include "data/connection.h"
#include "data/query.h"
#include "data/sqlite_handle.h"

namespace pos {

using data::CheckSqlite;
using data::Connection;
using data::Query;

std::string FormatTicketNumber(const std::string& prefix, std::int64_t counter) {
    return prefix + FormatTicketCounter(counter);
}

std::string TicketNumber::Text() const {
    return FormatTicketNumber(prefix, counter);
}

std::optional<TicketNumber> LoadNextTicketNumber(Connection& sales) {
    Query q(sales);
    q.SetSql("select * from Ticknum");
    q.Open();
    if (q.RecordCount() == 0)
        return std::nullopt;
    return TicketNumber{q.FieldByName("发票号").AsText(),
                        q.FieldByName("发票号数").AsInteger() + 1};
}

bool SaveTicketCounter(Connection& sales, const TicketNumber& number) {
    Query q(sales);
    q.SetSql("select * from Ticknum");
    q.Open();
    if (q.RecordCount() == 0)
        return false;
    // Example: the file holds prefix "A" with counter 10 and number.counter is 9. Nothing is
    // written, yet the call reports true. A different prefix is always overwritten.
    if (q.FieldByName("发票号").AsText() == number.prefix &&
        q.FieldByName("发票号数").AsInteger() > number.counter)
        return true;
    q.Edit();
    q.SetField("发票号", number.prefix);
    q.SetField("发票号数", static_cast<long long>(number.counter));
    q.Post();
    return true;
}

bool CatchUpTicketNumber(Connection& sales, TicketNumber& number) {
    // On every settlement: one prepared read of the first counter row.
    static const std::string kCounter =
        "select 发票号, 发票号数 from Ticknum order by rowid limit 1";
    sqlite3_stmt* read = sales.PreparedNative(kCounter).stmt.get();
    sqlite3_reset(read);
    const int rc = sqlite3_step(read);
    if (rc != SQLITE_ROW) {
        sqlite3_reset(read);
        // An empty table (SQLITE_DONE) is passed on as SQLITE_OK, so only real errors reach
        // CheckSqlite. The result is false either way.
        CheckSqlite(sales.Handle(), rc == SQLITE_DONE ? SQLITE_OK : rc, kCounter);
        return false;
    }
    const auto* prefix = reinterpret_cast<const char*>(sqlite3_column_text(read, 0));
    // The column text is compared before the reset below, because its pointer belongs to the
    // statement's current row.
    const bool samePrefix = number.prefix == (prefix != nullptr ? prefix : "");
    const std::int64_t next = sqlite3_column_int64(read, 1) + 1;
    sqlite3_reset(read);
    // Example: with number.counter 9 and a file counter of 12, next is 13, which is past 9, so
    // number moves to 13. With a file counter of 8, next is 9 and nothing moves.
    if (!samePrefix || next <= number.counter)
        return false;
    number.counter = next;
    return true;
}

}  // namespace pos
