#include "backoffice/store_reports.h"

#include "common/number_text.h"
#include "store/pg_connection.h"

namespace pos {
namespace {

// The tickets of the span, and the quantities and profits of their lines.
constexpr const char* kTicketsOfSpan =
    "select tickets, sales, quantity, profit from store_sales_figures($1, $2)";

// Lines of the goods whose code and name contain the texts, on tickets of the span.
constexpr const char* kLinesOfGoods =
    "select lines, amount, quantity, profit from store_goods_figures($1, $2, $3, $4)";

// A bound as the server's texts compare: the full storage text of the moment.
std::string ServerBound(const std::string& bound) {
    const std::optional<DateTime> moment = DateTime::Parse(bound);
    if (!moment)
        throw ConversionError("“" + bound + "”不是有效的日期");
    return moment->StorageText();
}

Money MoneyOf(const std::string& text) {
    return Money::Parse(text).value_or(Money());
}

// count, sales, quantity, profit
SalesFigures FiguresOf(const store::PgResult& r) {
    SalesFigures figures;
    figures.found = r.Integer(0, 0) > 0;
    figures.sales = MoneyOf(r.Text(0, 1));
    figures.quantity = ParseFloat(r.Text(0, 2)).value_or(0);
    figures.profit = MoneyOf(r.Text(0, 3));
    return figures;
}

SalesFigures SumTickets(store::PgConnection& pg, const std::string& from, const std::string& to) {
    return FiguresOf(pg.Exec(kTicketsOfSpan, {ServerBound(from), ServerBound(to)}));
}

}  // namespace

SalesFigures StoreDailyReport(store::PgConnection& pg, DateTime day) {
    return SumTickets(pg, BoundText(day), BoundText(day.DateOnly().AddDays(1).AddSeconds(-1)));
}

SalesFigures StoreMonthlyReport(store::PgConnection& pg, const std::string& yearText,
                                int monthIndex) {
    auto [from, to] = MonthBounds(yearText, monthIndex);
    return SumTickets(pg, from, to);
}

SalesFigures StoreGoodsSalesReport(store::PgConnection& pg, const std::string& codeText,
                                   const std::string& nameText, DateTime from, DateTime to) {
    return FiguresOf(pg.Exec(kLinesOfGoods, {"%" + codeText + "%", "%" + nameText + "%",
                                             from.StorageText(), to.StorageText()}));
}

}  // namespace pos
