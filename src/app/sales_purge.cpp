/*
 * Turns the optional retention into a date cutoff and deletes the settled tickets on or before it;
 * with keepDays 30 the cutoff is now minus 30 days.
 */
#include "app/sales_purge.h"

#include "data/ticket_deletion.h"

namespace pos {

int PurgeOldSales(data::Connection& sales, std::optional<int> keepDays, DateTime now) {
    if (!keepDays)
        return 0;
    DateTime cutoff = now.AddDays(-*keepDays);
    return data::DeleteSettledTickets(sales, "select * from maintick where 日期<=:x",
                                      "delete from maintick where 日期<=:x", {{"x", cutoff}});
}

}  // namespace pos
