/*
 * Sales reports and range deletion for this till's own sales database, worked through
 * named-parameter queries. The daily and monthly reports turn their day or month into two text
 * bounds and hand them to SumTickets, which walks the span's tickets and, for each one, re-runs a
 * second query over that ticket's lines. GoodsSalesReport instead reads one joined ticket-and-line
 * query. DeleteSalesOfSpan first checks that the span has any ticket, then hands the same bounds
 * to the shared settled-ticket deletion.
 */
#include "backoffice/reports.h"

#include <exception>
#include <map>
#include <optional>

#include "common/number_text.h"
#include "data/query.h"
#include "data/ticket_deletion.h"

namespace pos {
namespace {

// The ticket query binds :x and :y; DeleteSalesOfSpan reuses it to look for tickets and hands it,
// with the matching delete, to the deletion routine.
constexpr const char* kTicketsOfSpan = "select * from maintick where 日期>=:x and 日期<=:y";
constexpr const char* kDeleteTicketsOfSpan = "delete from maintick where 日期>=:x and 日期<=:y";
constexpr const char* kLinesOfTicket = "select * from tick where 发票编号=:x";
constexpr const char* kLinesOfGoods =
    "select a.*,b.* from maintick as a left join tick as b on (a.发票编号=b.发票编号) where "
    "(商品编码 like :x)and(品名 like :y)and(日期>=:u)and(日期)<=:v";

// Pads a month number to two characters, so 7 gives "07" and 12 stays "12", as the bound texts
// need.
std::string TwoDigits(int n) {
    std::string s = std::to_string(n);
    return s.size() < 2 ? "0" + s : s;
}

// Tickets of the span: their amounts due, and the quantities and profits of
// their lines, fetched ticket by ticket. A missing value counts as zero.
SalesFigures SumTickets(data::Connection& sales, const data::Value& from, const data::Value& to) {
    SalesFigures figures;
    data::Query tickets(sales);
    tickets.SetSql(kTicketsOfSpan);
    tickets.SetParam("x", from);
    tickets.SetParam("y", to);
    tickets.SetFetchOnDemand(true);
    tickets.Open();
    // One lines query serves every ticket; each pass rebinds :x to the current ticket number and
    // opens the query again.
    data::Query lines(sales);
    lines.SetSql(kLinesOfTicket);
    for (tickets.First(); !tickets.Eof(); tickets.Next()) {
        // A ticket with no lines still counts as found, so its amount due shows even with zero
        // quantity and profit.
        figures.found = true;
        figures.sales += tickets.FieldByName("应收").AsMoney();
        lines.SetParam("x", tickets.FieldByName("发票编号"));
        lines.Open();
        for (lines.First(); !lines.Eof(); lines.Next()) {
            figures.quantity += lines.FieldByName("数量").AsFloat();
            figures.profit += lines.FieldByName("利润").AsMoney();
        }
    }
    return figures;
}

// Wraps the text for LIKE; an empty text gives "%%".
std::string Contains(const std::string& text) {
    return "%" + text + "%";
}

}  // namespace

std::string SalesFigures::SalesText() const {
    return found ? sales.Format00() : "0";
}

std::string SalesFigures::QuantityText() const {
    return found ? FormatFloat00(quantity) : "0";
}

std::string SalesFigures::ProfitText() const {
    return found ? profit.Format00() : "0";
}

std::string BoundText(DateTime moment) {
    return moment.DisplayText();
}

std::pair<std::string, std::string> MonthBounds(const std::string& yearText, int monthIndex) {
    const int month = monthIndex + 1;
    // The month is monthIndex + 1, so index 0 opens on the 1st of month 01.
    std::string from = yearText + "-" + TwoDigits(month) + "-01";
    // For index 11, month + 1 is 13, so the next month's 1st is January of the following year,
    // whose number comes from ToInteger on the year text; a year that is not a whole number throws
    // there.
    std::string to = month + 1 <= 12 ? yearText + "-" + TwoDigits(month + 1) + "-01"
                                     : std::to_string(ToInteger(yearText) + 1LL) + "-01-01";
    // Up to the last second before the next month: a ticket at midnight on the
    // 1st belongs to that month alone. A year the station cannot read as a date
    // keeps its text, and the statement refuses it as before.
    if (const std::optional<DateTime> nextMonth = DateTime::Parse(to))
        to = BoundText(nextMonth->AddSeconds(-1));
    return {from, to};
}

SalesFigures DailyReport(data::Connection& sales, DateTime day) {
    // Times are stored to the second, so the day's last second closes it and
    // midnight opens the next day only.
    return SumTickets(sales, BoundText(day), BoundText(day.DateOnly().AddDays(1).AddSeconds(-1)));
}

SalesFigures MonthlyReport(data::Connection& sales, const std::string& yearText, int monthIndex) {
    auto [from, to] = MonthBounds(yearText, monthIndex);
    return SumTickets(sales, from, to);
}

SalesFigures GoodsSalesReport(data::Connection& sales, const std::string& codeText,
                              const std::string& nameText, DateTime from, DateTime to) {
    SalesFigures figures;
    data::Query rows(sales);
    rows.SetSql(kLinesOfGoods);
    rows.SetParam("x", Contains(codeText));
    // Both patterns are bound as text, so the code and name are matched as substrings in any
    // position.
    rows.SetParam("y", Contains(nameText));
    rows.SetParam("u", BoundText(from));
    rows.SetParam("v", BoundText(to));
    rows.SetFetchOnDemand(true);
    rows.Open();
    for (rows.First(); !rows.Eof(); rows.Next()) {
        figures.found = true;
        // Each row is one line of a ticket, so sales here are line amounts; a ticket's amount due
        // is never read.
        figures.sales += rows.FieldByName("金额").AsMoney();
        figures.quantity += rows.FieldByName("数量").AsFloat();
        figures.profit += rows.FieldByName("利润").AsMoney();
    }
    return figures;
}

RangeDeletion DeleteSalesOfSpan(data::Connection& sales, DateTime from, DateTime to) {
    const std::map<std::string, data::Value> bounds = {{"x", BoundText(from)},
                                                       {"y", BoundText(to)}};
    RangeDeletion result;
    {
        // The lookup query lives only in this block, so it has been destroyed before the deletion
        // runs; any error it throws is outside the try and reaches the caller.
        data::Query tickets(sales);
        tickets.SetSql(kTicketsOfSpan);
        for (const auto& [name, value] : bounds)
            tickets.SetParam(name, value);
        tickets.SetFetchOnDemand(true);
        tickets.Open();
        // An empty span returns NothingInSpan with zero tickets and deletes nothing.
        if (tickets.IsEmpty())
            return result;
    }
    try {
        result.tickets =
            data::DeleteSettledTickets(sales, kTicketsOfSpan, kDeleteTicketsOfSpan, bounds);
        result.outcome = RangeDeletion::Outcome::Deleted;
    } catch (const std::exception& e) {
        result.outcome = RangeDeletion::Outcome::Failed;
        result.error = e.what();
    }
    return result;
}

}  // namespace pos
