#pragma once

// Rows the back-office tests start from: settled and held tickets, goods.

#include <sqlite3.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "common/date_time.h"
#include "common/money.h"
#include "common/number_text.h"
#include "data/connection.h"
#include "data/query.h"

namespace pos::test {

struct TicketLine {
    std::string code;  // 商品编码
    std::string name;  // 品名
    double quantity = 1;
    const char* amount = "0";  // 金额
    const char* profit = "0";  // 利润
};

// A ticket header and its lines; `held` puts it among the held tickets.
inline void AddTicket(data::Connection& sales, const std::string& number, const char* due,
                      DateTime at, const std::vector<TicketLine>& lines, bool held = false) {
    data::Query header(sales);
    header.SetSql(held ? "select top 1 * from tempMtick" : "select top 1 * from maintick");
    header.Open();
    header.Append();
    header.SetField("发票编号", number);
    header.SetField("应收", ToMoney(due));
    header.SetField("实收", ToMoney(due));
    header.SetField("找零", Money());
    header.SetField("日期", at);
    header.Post();
    data::Query line(sales);
    line.SetSql(held ? "select top 10 * from temptick" : "select top 1 * from tick");
    line.Open();
    int serial = 0;
    for (const TicketLine& l : lines) {
        line.Append();
        line.SetField("发票编号", number);
        line.SetField("序号", std::to_string(++serial));
        line.SetField("商品编码", l.code);
        line.SetField("品名", l.name);
        line.SetField("单位", "个");
        line.SetField("单价", ToMoney(l.amount));
        line.SetField("数量", l.quantity);
        line.SetField("金额", ToMoney(l.amount));
        line.SetField("利润", ToMoney(l.profit));
        line.Post();
    }
}

// The values of one column, in the table's stored order.
inline std::vector<std::string> ColumnTexts(data::Connection& c, const std::string& select,
                                            const char* column) {
    data::Query q(c);
    q.SetSql(select);
    q.Open();
    std::vector<std::string> texts;
    for (q.First(); !q.Eof(); q.Next())
        texts.push_back(q.FieldByName(column).AsText());
    return texts;
}

inline int CountRows(data::Connection& c, const std::string& table) {
    data::Query q(c);
    q.SetSql("select count(*) as n from " + table);
    q.Open();
    return static_cast<int>(q.FieldByName("n").AsInteger());
}

// Plain SQLite, for what the station never sends (triggers that inject faults).
inline void ExecSql(data::Connection& c, const std::string& sql) {
    char* error = nullptr;
    int rc = sqlite3_exec(c.Handle(), sql.c_str(), nullptr, nullptr, &error);
    std::string message = error != nullptr ? error : "";
    sqlite3_free(error);
    c.SchemaChanged();
    if (rc != SQLITE_OK)
        throw std::runtime_error(sql + ": " + message);
}

}  // namespace pos::test
