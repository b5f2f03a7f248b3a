#pragma once

#include <string>
#include <utility>

#include "common/date_time.h"
#include "common/money.h"

namespace pos {

namespace data {
class Connection;
}

// The three figures of a sales report, summed over the settled tickets found.
struct SalesFigures {
    bool found = false;  // at least one ticket (or line) came back
    Money sales;
    double quantity = 0;
    Money profit;

    // As the report fields show them: two decimals, or "0" when nothing was found.
    std::string SalesText() const;
    std::string QuantityText() const;
    std::string ProfitText() const;
};

// The text a date bound is handed to the database as: the short date, and the
// time only when it is not midnight.
std::string BoundText(DateTime moment);

// The bounds of a month of a year: its first day, and the last second before
// the first day of the next month. monthIndex is 0 for "一月" to 11 for
// "十二月"; the year is the text of the year field. Throws ConversionError when
// the year is not a whole number.
std::pair<std::string, std::string> MonthBounds(const std::string& yearText, int monthIndex);

// The day of `day`, from its time of day up to its last second: the tickets'
// amounts due, and the quantities and profits of their lines.
SalesFigures DailyReport(data::Connection& sales, DateTime day);

// The month of the year text, both bounds included, summed as the daily report.
SalesFigures MonthlyReport(data::Connection& sales, const std::string& yearText, int monthIndex);

// Lines whose goods code and name contain the texts (an empty text matches
// every line), on tickets settled from `from` to `to`, both included. Sales are
// the line amounts, not the tickets' amounts due.
SalesFigures GoodsSalesReport(data::Connection& sales, const std::string& codeText,
                              const std::string& nameText, DateTime from, DateTime to);

// What became of deleting the settled tickets of a span.
struct RangeDeletion {
    enum class Outcome { NothingInSpan, Deleted, Failed };
    Outcome outcome = Outcome::NothingInSpan;
    int tickets = 0;    // deleted, with all their lines
    std::string error;  // the database's reason when it failed
};

// Deletes the settled tickets from `from` to `to`, both included, with all
// their lines, as one transaction: a failure leaves every ticket whole. Held
// tickets are never touched. An error while looking for the tickets, before
// anything is deleted, is thrown; an error while deleting is reported as Failed.
RangeDeletion DeleteSalesOfSpan(data::Connection& sales, DateTime from, DateTime to);

}  // namespace pos
