// The station's statement texts, byte for byte, and the pair of fresh
// database files they run against, seeded with goods and tickets whose
// effects the statement table checks.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "common/money.h"
#include "common/number_text.h"
#include "common/password_scramble.h"
#include "data/query.h"
#include "demo_data.h"
#include "support/station_folder_fixture.h"

namespace pos::data::statement_test {

using test::StationFolder;

// The station's complete set of statement texts, byte for byte.
const char* const kStatements[] = {
    "select * from goods where (GoodsID=:x)or(Code=:y)",
    "select * from goods where goodsid=:x",
    "select top 100 * from goods",
    "select top 100 * from goods where (GoodsID like :x)or(GdsName like :z)",
    "select * from goods where (GoodsID=:x)or(code=:y)",
    "select * from Goods where GoodsID=:x",
    "select * from goods where (GoodsID like :x)or(Code like :y)or(GdsName like :z)",
    "select * from goods where (code=:x)or(GoodsID=:y)",
    "select * from GoodsIDList where GoodsBarID=:x",
    "select * from GoodsIDList where GoodsID=:x",
    "select top 1 * from GoodsIDList",
    "delete from GoodsIDList where GoodsID=:x",
    "select top 1 * into TempGoods from Goods",
    "delete from TempGoods",
    "select top 1 * into TempGoodsList from GoodsIDList",
    "delete from TempGoodsList",
    "select * from TempGoods where GoodsID=:x",
    "select top 1 * from TempGoods",
    "select top 1 * from TempGoodsList",
    "drop table Goods",
    "drop table GoodsIDList",
    "select * into Goods from TempGoods",
    "select * into GoodsIDList from TempGoodsList",
    "drop table TempGoods",
    "drop table TempGoodslist",
    "select top 1 * from maintick",
    "select top 1 * from tick",
    "select * from maintick where 日期<=:x",
    "delete from maintick where 日期<=:x",
    "delete from tick where 发票编号=:x",
    "select * from Ticknum",
    "delete * from tempMtick where 发票编号=:x",
    "delete * from temptick where 发票编号=:x",
    "select * from tempMtick where 发票编号=:x",
    "delete from tempMtick where 发票编号=:x",
    "delete from temptick where 发票编号=:x",
    "select top 1 * from tempMTick",
    "select top 10 * from temptick",
    "select * from tempmtick order by 发票编号 desc ",
    "select * from tempmtick where 发票编号 like :x",
    "select * from temptick where 发票编号=:x",
    "select * from maintick order by 发票编号 Desc",
    "select * from maintick where 发票编号 like :x",
    "select * from tick where 发票编号=:x",
    "select * from maintick where 日期>=:x and 日期<=:y",
    "delete from maintick where 日期>=:x and 日期<=:y",
    "select a.*,b.* from maintick as a left join tick as b on (a.发票编号=b.发票编号) where "
    "(商品编码 like :x)and(品名 like :y)and(日期>=:u)and(日期)<=:v",
    "select * from UTemp",
    "select * from login",
    "select * from Login",
};

// Goods: 1001 and 2001 share a barcode text (2001's Code is "1001"); "ABC"
// has a key in capitals; 9900001 is a weighed article.
inline void SeedGoods(Connection& goods) {
    // The goods rows are posted through a query opened on the station's own one-row select from
    // Goods, so every field set below must exist in that table.
    Query q(goods);
    q.SetSql("select top 1 * from Goods");
    q.Open();
    // cost is stored in Price and the selling price in Price1, all as text. 2001's Code repeats
    // 1001's GoodsID, so a search by id or by code can match both goods.
    struct Row {
        const char *id, *code, *name, *unit, *cost, *price;
    } rows[] = {
        {"1001", "6901", "可口可乐", "瓶", "1.80", "2.50"},
        {"1002", "6902", "雪碧 abc", "瓶", "1.80", "2.50"},
        {"ABC", "6903", "百事可乐", "瓶", "1.75", "2.40"},
        {"2001", "1001", "冰红茶", "瓶", "2.10", "3.00"},
        {"9900001", "9900001", "猪肉", "公斤", "22.00", "28.00"},
    };
    for (const auto& r : rows) {
        // Each row follows the same order: Append, then the fields, then Post, which stores the
        // row.
        q.Append();
        q.SetField("GoodsID", r.id);
        q.SetField("Code", r.code);
        q.SetField("GdsName", r.name);
        q.SetField("Unit", r.unit);
        q.SetField("Price", r.cost);
        q.SetField("Price1", r.price);
        q.Post();
    }
    // The same Query is pointed at the barcode table by setting new SQL and opening it again.
    q.SetSql("select top 1 * from GoodsIDList");
    q.Open();
    struct Bar {
        const char *bar, *id;
    } bars[] = {{"690999", "1001"}, {"690998", "1001"}, {"690997", "1002"}};
    for (const auto& b : bars) {
        q.Append();
        q.SetField("GoodsBarID", b.bar);
        q.SetField("GoodsID", b.id);
        // Every barcode row gets Type 0 and the same Optime.
        q.SetField("Type", 0);
        q.SetField("Optime", DateTime::FromCivil(2026, 4, 1));
        q.Post();
    }
}

// Settled tickets 1..4 around the start of 2026-04-01, two lines each, and
// held tickets 8 and 9.
inline void AddTicket(Connection& sales, const std::string& header, const std::string& lines,
                      const std::string& number, DateTime at) {
    // Every header gets the same amounts. 5.50 is the sum of the two line amounts, 2.50 + 3.00,
    // and 4.50 is 10 − 5.50. The last three fields are empty text.
    Query h(sales);
    h.SetSql(header);
    h.Open();
    h.Append();
    h.SetField("发票编号", number);
    h.SetField("应收", "5.50");
    h.SetField("实收", "10");
    h.SetField("找零", "4.50");
    h.SetField("日期", at);
    h.SetField("发票标识", "");
    h.SetField("条形码", "");
    h.SetField("发票代码", "");
    h.Post();
    Query l(sales);
    l.SetSql(lines);
    l.Open();
    for (int k = 1; k <= 2; ++k) {
        l.Append();
        l.SetField("发票编号", number);
        l.SetField("序号", std::to_string(k));
        l.SetField("商品编码", k == 1 ? "1001" : "1002");
        l.SetField("品名", k == 1 ? "可口可乐" : "雪碧 abc");
        l.SetField("单位", "瓶");
        l.SetField("单价", "￥2.50");
        l.SetField("数量", k == 1 ? "1" : "1.2");
        l.SetField("金额", k == 1 ? "2.50" : "3.00");
        l.SetField("利润", "0.7");
        l.Post();
    }
}

inline std::string Number(int n) {
    // Ticket number n in the form FormatTicketCounter gives, so every seeded ticket number comes
    // from this one function.
    return FormatTicketCounter(n);
}

inline void SeedSales(Connection& sales) {
    // Ticket 1 is a second before midnight and ticket 2 exactly at midnight, so a date range that
    // starts at that midnight includes 2, 3 and 4 but not 1.
    AddTicket(sales, "select top 1 * from maintick", "select top 1 * from tick", Number(1),
              DateTime::FromCivil(2026, 3, 31, 23, 59, 59));
    AddTicket(sales, "select top 1 * from maintick", "select top 1 * from tick", Number(2),
              DateTime::FromCivil(2026, 4, 1, 0, 0, 0));
    AddTicket(sales, "select top 1 * from maintick", "select top 1 * from tick", Number(3),
              DateTime::FromCivil(2026, 4, 1, 12, 0, 0));
    AddTicket(sales, "select top 1 * from maintick", "select top 1 * from tick", Number(4),
              DateTime::FromCivil(2026, 4, 2, 8, 0, 0));
    // Tickets 8 and 9 are held ones. They go through tempMTick and a temptick query with "top 10",
    // the station's own texts for those tables.
    AddTicket(sales, "select top 1 * from tempMTick", "select top 10 * from temptick", Number(8),
              DateTime::FromCivil(2026, 4, 2, 9, 0, 0));
    AddTicket(sales, "select top 1 * from tempMTick", "select top 10 * from temptick", Number(9),
              DateTime::FromCivil(2026, 4, 2, 10, 0, 0));
}

// folder is declared first because members are built in declaration order and both references are
// taken from it. The constructor then seeds goods before sales.
struct World {
    StationFolder folder;
    Connection& goods;
    Connection& sales;
    World() : goods(folder.Goods()), sales(folder.Sales()) {
        SeedGoods(goods);
        SeedSales(sales);
    }

    // The number of rows in table, found by opening a full select and reading RecordCount.
    int Count(Connection& c, const std::string& table) {
        Query q(c);
        q.SetSql("select * from " + table);
        q.Open();
        return q.RecordCount();
    }
    std::vector<std::string> Column(Query& q, const std::string& field) {
        std::vector<std::string> out;
        // Walks the query from First to Eof, so q is left at its end.
        for (q.First(); !q.Eof(); q.Next())
            out.push_back(q.FieldByName(field).AsText());
        return out;
    }
    std::set<std::string> ColumnSet(Query& q, const std::string& field) {
        auto v = Column(q, field);
        // The set drops duplicates and order, for checks that care only about which values appear.
        return {v.begin(), v.end()};
    }
    bool IndexExists(Connection& c, const std::string& name) {
        Query q(c);
        q.SetSql("select name from sqlite_master where type='index' and name='" + name + "'");
        q.Open();
        // True only when exactly one index of that name is listed in sqlite_master.
        return q.RecordCount() == 1;
    }
    void Run(Connection& c, const std::string& sql) {
        Query q(c);
        q.SetSql(sql);
        // Exec runs a statement without opening a result.
        q.Exec();
    }
};

using Check = std::function<void(World&, Query&)>;

// One entry of the statement table. goods picks the goods database, otherwise sales is used.
// before prepares the world, params binds the parameters, and check inspects the result or the
// tables afterwards.
struct StatementCase {
    std::string sql;
    bool goods;  // which database
    bool opens;  // Open() a result, else Exec()
    std::function<void(World&)> before;
    std::function<void(Query&)> params;
    Check check;
};

inline std::set<std::string> S(std::initializer_list<std::string> v) {
    // Turns a braced list into a set, so expected values can be written in place.
    return v;
}

}  // namespace pos::data::statement_test
