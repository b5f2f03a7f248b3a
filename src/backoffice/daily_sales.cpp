/*
 * Builds one entry per calendar day of a span and fills it from two grouped queries over the whole
 * span. Each result row is matched to its day through the text of the date. The map from that text
 * to an index is built first, so both query callbacks can place a row without searching the
 * vector. A day that no query row reaches keeps default figures, with found false.
 */
#include "backoffice/daily_sales.h"

#include <map>

#include "data/bulk_statement.h"

namespace pos {

using data::ColumnKind;

std::vector<DaySales> DailySalesOfSpan(data::Connection& sales, DateTime firstDay,
                                       DateTime lastDay) {
    const DateTime from = firstDay.DateOnly();
    // The upper bound is the last second of the last day. A last day given at 14:00 becomes
    // 23:59:59 of that day, so its late tickets still count.
    const DateTime to = lastDay.DateOnly().AddDays(1).AddSeconds(-1);
    std::vector<DaySales> days;
    std::map<std::string, std::size_t> indexOf;
    // Each step lands on a midnight, so the day holding `to` is always visited. A firstDay after
    // lastDay gives no day and no query.
    for (DateTime day = from; day <= to; day = day.AddDays(1)) {
        indexOf.emplace(day.ShortDate(), days.size());
        days.push_back({day, {}});
    }
    if (days.empty())
        return days;

    // The stored moment is "yyyy-MM-dd HH:mm:ss": its first ten characters are the day.
    data::BulkStatement tickets(sales,
                                "select substr(日期,1,10), sum(应收) from maintick "
                                "where 日期>=? and 日期<=? group by 1");
    tickets.ForEachRow({from, to}, {ColumnKind::Text, ColumnKind::Currency},
                       [&](const std::vector<data::Value>& r) {
                           // A row is placed only when ShortDate spells a day the same way as the
                           // ten characters the query returns. Any other row is dropped.
                           auto at = indexOf.find(r[0].AsText());
                           if (at == indexOf.end())
                               return;
                           SalesFigures& f = days[at->second].figures;
                           // Only this first query marks a day found. The second fills quantity
                           // and profit alone.
                           f.found = true;
                           f.sales = r[1].AsMoney();
                       });
    data::BulkStatement lines(sales,
                              "select substr(m.日期,1,10), sum(t.数量), sum(t.利润) "
                              "from maintick as m join tick as t on t.发票编号=m.发票编号 "
                              "where m.日期>=? and m.日期<=? group by 1");
    lines.ForEachRow({from, to}, {ColumnKind::Text, ColumnKind::Float, ColumnKind::Currency},
                     [&](const std::vector<data::Value>& r) {
                         auto at = indexOf.find(r[0].AsText());
                         if (at == indexOf.end())
                             return;
                         SalesFigures& f = days[at->second].figures;
                         f.quantity = r[1].AsFloat();
                         f.profit = r[2].AsMoney();
                     });
    return days;
}

}  // namespace pos
