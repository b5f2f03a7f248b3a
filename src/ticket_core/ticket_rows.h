#pragma once

#include <string>

#include "common/date_time.h"
#include "data/value.h"
#include "ticket_core/current_ticket.h"

namespace pos {

namespace data {
class Connection;
}

// The header row a settled or held ticket is stored with.
struct TicketHeaderRow {
    std::string number;  // 发票编号
    data::Value due;     // 应收
    data::Value tendered;
    data::Value change;
    DateTime at;
};

// Appends the header through the small result `openSql` opens (maintick or
// tempMtick), the three unused texts written empty.
void AppendTicketHeader(data::Connection& sales, const std::string& openSql,
                        const TicketHeaderRow& header);

// Appends one row per line, in list order, with the texts shown and the
// line's profit, through the small result `openSql` opens (tick or temptick).
// A line without its profit is a broken ticket: it throws rather than store it.
void AppendTicketLines(data::Connection& sales, const std::string& openSql,
                       const std::string& number, const CurrentTicket& ticket);

}  // namespace pos
