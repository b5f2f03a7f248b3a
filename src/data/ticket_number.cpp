/*
 * Reads and stores the ticket counter kept in the sales database's Ticknum table.
 * LoadNextTicketNumber proposes the number after the stored one, SaveTicketCounter writes back the
 * number used, and CatchUpTicketNumber moves a held number forward when the table has gone past
 * it.
 */
#include "data/ticket_number.h"

#include "common/number_text.h"
#include "data/query.h"

namespace pos::data {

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
    // The write is skipped when the stored counter for the same prefix is already higher, so the
    // table does not go backward; a changed prefix is written whatever its counter.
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
    const std::optional<TicketNumber> next = LoadNextTicketNumber(sales);
    if (!next || next->prefix != number.prefix || next->counter <= number.counter)
        return false;
    number = *next;
    return true;
}

}  // namespace pos::data
