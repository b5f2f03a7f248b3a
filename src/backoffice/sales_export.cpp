/*
 * Builds the two sheets of a sales export from the sales database and writes them to a file. The
 * detail sheet comes from one ordered join of tickets with their lines. Each row is checked
 * against the previous ticket number, so that ticket amounts go on a ticket's first row only while
 * line figures go on every row; running sums feed the closing total row. The daily sheet takes
 * each day's figures from DailySalesOfSpan over the same bounds. ExportSales passes the summary
 * through to SalesSheets and writes the result.
 */
#include "backoffice/sales_export.h"

#include "backoffice/daily_sales.h"
#include "common/number_text.h"
#include "data/bulk_statement.h"

namespace pos {
namespace {

using data::ColumnKind;

// Cells carry a flag for whether they hold a number; text cells are false, and amounts and
// quantities are true.
sheets::Cell Text(std::string text) {
    return {std::move(text), false};
}
sheets::Cell Amount(Money m) {
    return {m.ShortText(), true};
}
sheets::Cell Quantity(double q) {
    return {FormatQuantity(q), true};
}

sheets::CellRow Header(std::initializer_list<const char*> captions) {
    sheets::CellRow row;
    for (const char* caption : captions)
        row.push_back(Text(caption));
    return row;
}

}  // namespace

std::vector<sheets::NamedSheet> SalesSheets(data::Connection& sales, DateTime firstDay,
                                            DateTime lastDay, SalesExportSummary* summary) {
    const DateTime from = firstDay.DateOnly();
    // The span runs from midnight of the first day to the last second of the last day, whatever
    // times the arguments carry.
    const DateTime to = lastDay.DateOnly().AddDays(1).AddSeconds(-1);
    SalesExportSummary counted;

    sheets::NamedSheet detail{
        "销售明细",
        {Header({"发票编号", "日期", "应收", "实收", "找零", "序号", "商品编码", "品名", "单位",
                 "单价", "数量", "金额", "利润"})}};
    // Paid, change and line amounts appear only in the total row, so they are summed here rather
    // than in the summary.
    Money paid, change, lineAmounts;
    std::string previous;
    bool first = true;
    // Ordering by date, ticket number and line rowid keeps each ticket's lines together and in the
    // order they were written, which the change-of-number test below depends on. The last column
    // is 0 for a ticket that has no lines under the left join.
    data::BulkStatement rows(
        sales,
        "select m.发票编号, m.日期, m.应收, m.实收, m.找零, t.序号, t.商品编码, t.品名, t.单位, "
        "t.单价, t.数量, t.金额, t.利润, t.rowid is not null "
        "from maintick as m left join tick as t on t.发票编号=m.发票编号 "
        "where m.日期>=? and m.日期<=? order by m.日期, m.发票编号, t.rowid");
    // The column kinds list one kind for each of the fourteen selected columns, in order, and give
    // the type each value is read as.
    rows.ForEachRow(
        {from, to},
        {ColumnKind::Text, ColumnKind::DateTime, ColumnKind::Currency, ColumnKind::Currency,
         ColumnKind::Currency, ColumnKind::Text, ColumnKind::Text, ColumnKind::Text,
         ColumnKind::Text, ColumnKind::Currency, ColumnKind::Float, ColumnKind::Currency,
         ColumnKind::Currency, ColumnKind::Integer},
        [&](const std::vector<data::Value>& r) {
            const std::string number = r[0].AsText();
            // The `first` flag makes the first row start a ticket whatever its number.
            const bool newTicket = first || number != previous;
            first = false;
            previous = number;
            sheets::CellRow row = {Text(number), Text(r[1].AsDateTime().StorageText())};
            if (newTicket) {
                ++counted.tickets;
                counted.totals.found = true;
                counted.totals.sales += r[2].AsMoney();
                paid += r[3].AsMoney();
                change += r[4].AsMoney();
                row.insert(row.end(), {Amount(r[2].AsMoney()), Amount(r[3].AsMoney()),
                                       Amount(r[4].AsMoney())});
            } else {
                // Later rows of the same ticket leave the three amount cells blank, so summing
                // those columns counts each ticket once.
                row.insert(row.end(), {Text(""), Text(""), Text("")});
            }
            // A ticket without lines gets a row with only its number, time and amounts, five cells
            // in all.
            if (r[13].AsInteger() != 0) {
                ++counted.lines;
                counted.totals.quantity += r[10].AsFloat();
                counted.totals.profit += r[12].AsMoney();
                lineAmounts += r[11].AsMoney();
                row.insert(row.end(),
                           {Text(r[5].AsText()), Text(r[6].AsText()), Text(r[7].AsText()),
                            Text(r[8].AsText()), Amount(r[9].AsMoney()), Quantity(r[10].AsFloat()),
                            Amount(r[11].AsMoney()), Amount(r[12].AsMoney())});
            }
            detail.rows.push_back(std::move(row));
        });
    // The 金额 column of the total row sums the line amounts, while 应收 sums the tickets' amounts
    // due; the two can differ.
    detail.rows.push_back({Text("合计"), Text(""), Amount(counted.totals.sales), Amount(paid),
                           Amount(change), Text(""), Text(""), Text(""), Text(""), Text(""),
                           Quantity(counted.totals.quantity), Amount(lineAmounts),
                           Amount(counted.totals.profit)});

    sheets::NamedSheet daily{"每日汇总", {Header({"日期", "销售额", "数量", "利润"})}};
    for (const DaySales& day : DailySalesOfSpan(sales, from, to)) {
        daily.rows.push_back({Text(day.day.ShortDate()), Amount(day.figures.sales),
                              Quantity(day.figures.quantity), Amount(day.figures.profit)});
    }
    // The summary is written only after both sheets are built, so an exception leaves the caller's
    // summary as it was.
    if (summary != nullptr)
        *summary = counted;
    return {std::move(detail), std::move(daily)};
}

SalesExportSummary ExportSales(data::Connection& sales, DateTime firstDay, DateTime lastDay,
                               const std::filesystem::path& file) {
    SalesExportSummary summary;
    sheets::WriteSheetFile(file, SalesSheets(sales, firstDay, lastDay, &summary));
    return summary;
}

}  // namespace pos
