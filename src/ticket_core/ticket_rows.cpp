/*
 * Appends a settled ticket's rows through Query datasets opened with the caller's SQL. The header
 * gets one row with the amounts and date. The lines get one row per ticket line, carrying the
 * ticket number, the line's displayed texts and its profit.
 */
#include "ticket_core/ticket_rows.h"

#include "data/query.h"

namespace pos {

void AppendTicketHeader(data::Connection& sales, const std::string& openSql,
                        const TicketHeaderRow& row) {
    data::Query header(sales);
    header.SetSql(openSql);
    header.Open();
    header.Append();
    header.SetField("发票编号", row.number);
    header.SetField("应收", row.due);
    header.SetField("实收", row.tendered);
    header.SetField("找零", row.change);
    header.SetField("日期", row.at);
    // These three fields are written as empty text rather than left unset.
    header.SetField("发票标识", "");
    header.SetField("条形码", "");
    header.SetField("发票代码", "");
    header.Post();
}

void AppendTicketLines(data::Connection& sales, const std::string& openSql,
                       const std::string& number, const CurrentTicket& ticket) {
    data::Query lines(sales);
    lines.SetSql(openSql);
    lines.Open();
    const auto& ticketLines = ticket.Lines();
    for (std::size_t i = 0; i < ticketLines.size(); ++i) {
        const TicketLine& line = ticketLines[i];
        lines.Append();
        lines.SetField("发票编号", number);
        lines.SetField("序号", line.number);
        lines.SetField("商品编码", line.goodsId);
        lines.SetField("品名", line.name);
        lines.SetField("单位", line.unit);
        lines.SetField("单价", line.unitPrice);
        lines.SetField("数量", line.quantity);
        lines.SetField("金额", line.amount);
        // at(i) throws if LineProfits is shorter than Lines. CurrentTicket keeps them the same
        // length.
        lines.SetField("利润", ticket.LineProfits().at(i));
        lines.Post();
    }
}

}  // namespace pos
