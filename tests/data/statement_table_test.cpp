// Every statement the station sends, exactly as the windows write it, run
// against a fresh pair of database files with the effect checked.
#include "data/statement_world.h"

namespace pos::data::statement_test {

// Builds one case per statement. Each brace list gives, in order: the SQL text; whether it runs on
// the goods database (else the sales one); whether it is opened (else executed); setup run on the
// World first; parameter binding; and the check. Setup and parameter binding may be null.
std::vector<StatementCase> Cases() {
    // The join is the statement at index 46, and its case sits at that same position in the list
    // below.
    const std::string join = kStatements[46];
    // Builds a case whose two parameters both take the same key, for statements that search by key
    // and by barcode at once.
    auto lookupBoth = [](const std::string& sql) {
        return StatementCase{sql,
                             true,
                             true,
                             nullptr,
                             [](Query& q) {
                                 q.SetParam("x", "1001");
                                 q.SetParam("y", "1001");
                             },
                             [](World& w, Query& q) {
                                 // One matches by key, the other by its barcode.
                                 EXPECT_EQ(w.ColumnSet(q, "GoodsID"), S({"1001", "2001"}));
                             }};
    };
    // Builds a case that searches by key with a lowercase text.
    auto byKey = [](const std::string& sql) {
        return StatementCase{sql,
                             true,
                             true,
                             nullptr,
                             [](Query& q) { q.SetParam("x", "abc"); },
                             [](World&, Query& q) {
                                 // Text compares without regard to case: "abc" finds "ABC".
                                 ASSERT_EQ(q.RecordCount(), 1);
                                 // The field names are written in other letter cases, so column
                                 // lookup ignores case as well.
                                 EXPECT_EQ(q.FieldByName("goodsid").AsText(), "ABC");
                                 EXPECT_EQ(q.FieldByName("PRICE1").AsMoney(), ToMoney("2.40"));
                             }};
    };
    // Setup for statements that work on the temp goods tables: each table is created holding one
    // row copied from its source.
    auto prepareTempGoods = [](World& w) {
        w.Run(w.goods, "select top 1 * into TempGoods from Goods");
        w.Run(w.goods, "select top 1 * into TempGoodsList from GoodsIDList");
    };
    // Builds a check for statements that remove held ticket 9 from one held table.
    auto emptyHeld = [](const std::string& table) {
        return [table](World& w, Query&) {
            // After the removal the header table keeps 1 row and the line table keeps 2.
            EXPECT_EQ(w.Count(w.sales, table), table == "tempMtick" ? 1 : 2);
            Query q(w.sales);
            // The ticket text is placed in quotes inside the SQL rather than bound as a parameter.
            q.SetSql("select * from " + table + " where 发票编号='" + Number(9) + "'");
            q.Open();
            EXPECT_EQ(q.RecordCount(), 0);
        };
    };
    // Binds held ticket 9 as the statement's single parameter.
    auto held9 = [](Query& q) { q.SetParam("x", Number(9)); };

    // The list holds one case for each statement, so every index from 0 up to the statement count
    // is valid in Cases().
    return {
        lookupBoth(kStatements[0]),
        byKey(kStatements[1]),
        {kStatements[2], true, true, [](World& w) { tools::GenerateGoods(w.goods, 150); }, nullptr,
         [](World&, Query& q) { EXPECT_EQ(q.RecordCount(), 100); }},
        {kStatements[3], true, true, nullptr,
         [](Query& q) {
             q.SetParam("x", "%可乐%");
             q.SetParam("z", "%可乐%");
         },
         [](World& w, Query& q) {
             // The contains-search on the goods name matches two goods.
             EXPECT_EQ(w.ColumnSet(q, "GoodsID"), S({"1001", "ABC"}));
         }},
        lookupBoth(kStatements[4]),
        byKey(kStatements[5]),
        {kStatements[6], true, true, nullptr,
         [](Query& q) {
             q.SetParam("x", "%ABC%");
             q.SetParam("y", "%ABC%");
             q.SetParam("z", "%ABC%");
         },
         [](World& w, Query& q) {
             // "like" is a contains-search that ignores letter case, on every column named.
             EXPECT_EQ(w.ColumnSet(q, "GoodsID"), S({"1002", "ABC"}));
         }},
        lookupBoth(kStatements[7]),
        {kStatements[8], true, true, nullptr, [](Query& q) { q.SetParam("x", "690997"); },
         [](World&, Query& q) {
             // The barcode finds exactly one goods row, and its Type and Optime read back as
             // stored, with Optime as date-only text.
             ASSERT_EQ(q.RecordCount(), 1);
             EXPECT_EQ(q.FieldByName("GoodsID").AsText(), "1002");
             EXPECT_EQ(q.FieldByName("Type").AsInteger(), 0);
             EXPECT_EQ(q.FieldByName("Optime").AsText(), "2026-04-01");
         }},
        {kStatements[9], true, true, nullptr, [](Query& q) { q.SetParam("x", "1001"); },
         [](World& w, Query& q) {
             // Goods 1001 has two barcodes, and both come back.
             EXPECT_EQ(w.ColumnSet(q, "GoodsBarID"), S({"690999", "690998"}));
         }},
        {kStatements[10], true, true, nullptr, nullptr,
         [](World& w, Query& q) {
             EXPECT_EQ(q.RecordCount(), 1);
             // The statement's one-row result is writable, and appending to it adds a row to
             // GoodsIDList: 3 becomes 4.
             q.Append();
             q.SetField("GoodsBarID", "777");
             q.SetField("GoodsID", "ABC");
             q.SetField("Type", 0);
             q.SetField("Optime", "2026-04-03");
             q.Post();
             // Counts through the World so the stored table is checked, not the cursor.
             EXPECT_EQ(w.Count(w.goods, "GoodsIDList"), 4);
         }},
        {kStatements[11], true, false, nullptr, [](Query& q) { q.SetParam("x", "1001"); },
         [](World& w, Query&) { EXPECT_EQ(w.Count(w.goods, "GoodsIDList"), 1); }},
        {kStatements[12], true, false, nullptr, nullptr,
         [](World& w, Query&) {
             // One row copied, with the columns and kinds of Goods.
             Query q(w.goods);
             // The copied table is read back through a new query to check its columns and kinds.
             q.SetSql("select * from TempGoods");
             q.Open();
             ASSERT_EQ(q.RecordCount(), 1);
             EXPECT_EQ(q.FieldNames(), (std::vector<std::string>{"GoodsID", "Code", "GdsName",
                                                                 "Unit", "Price", "Price1"}));
             EXPECT_EQ(q.FieldByName("Price1").AsMoney(), ToMoney("2.50"));
         }},
        {kStatements[13], true, false, prepareTempGoods, nullptr,
         [](World& w, Query&) { EXPECT_EQ(w.Count(w.goods, "TempGoods"), 0); }},
        {kStatements[14], true, false, nullptr, nullptr,
         [](World& w, Query&) { EXPECT_EQ(w.Count(w.goods, "TempGoodsList"), 1); }},
        {kStatements[15], true, false, prepareTempGoods, nullptr,
         [](World& w, Query&) { EXPECT_EQ(w.Count(w.goods, "TempGoodsList"), 0); }},
        {kStatements[16], true, true, prepareTempGoods, [](Query& q) { q.SetParam("x", "1001"); },
         [](World&, Query& q) {
             // The lookup runs against the temp copy made in setup.
             ASSERT_EQ(q.RecordCount(), 1);
             EXPECT_EQ(q.FieldByName("GdsName").AsText(), "可口可乐");
         }},
        {kStatements[17], true, true, prepareTempGoods, nullptr,
         [](World& w, Query& q) {
             q.Append();
             q.SetField("GoodsID", "5");
             // The price text with a currency sign is stored in the temp table as 3.3.
             q.SetField("Price1", "￥3.30");
             q.Post();
             // Read back through a separate query so that the stored row is checked.
             Query check(w.goods);
             check.SetSql("select * from TempGoods where GoodsID=:x");
             check.SetParam("x", "5");
             check.Open();
             ASSERT_EQ(check.RecordCount(), 1);
             EXPECT_EQ(check.FieldByName("Price1").AsMoney(), ToMoney("3.3"));
         }},
        {kStatements[18], true, true, prepareTempGoods, nullptr,
         [](World&, Query& q) { EXPECT_EQ(q.RecordCount(), 1); }},
        {kStatements[19], true, false, nullptr, nullptr,
         [](World& w, Query&) {
             // Dropping the table also removes its index.
             EXPECT_FALSE(w.goods.TableExists("Goods"));
             EXPECT_FALSE(w.IndexExists(w.goods, "ix_goods_goodsid"));
         }},
        {kStatements[20], true, false, nullptr, nullptr,
         [](World& w, Query&) { EXPECT_FALSE(w.goods.TableExists("GoodsIDList")); }},
        {kStatements[21], true, false,
         [](World& w) {
             // Setup leaves a copy of Goods in TempGoods and drops Goods; the statement rebuilds
             // Goods from that copy.
             w.Run(w.goods, "select * into TempGoods from Goods");
             w.Run(w.goods, "drop table Goods");
         },
         nullptr,
         [](World& w, Query&) {
             // The rebuilt goods file has all rows, its indexes and case-blind keys back.
             EXPECT_EQ(w.Count(w.goods, "Goods"), 5);
             // Checks that both rebuilt indexes exist, and that a lowercase key still matches
             // exactly one row by GoodsID or Code.
             EXPECT_TRUE(w.IndexExists(w.goods, "ix_goods_goodsid"));
             EXPECT_TRUE(w.IndexExists(w.goods, "ix_goods_code"));
             Query q(w.goods);
             q.SetSql("select * from goods where (GoodsID=:x)or(Code=:y)");
             q.SetParam("x", "abc");
             q.SetParam("y", "abc");
             q.Open();
             EXPECT_EQ(q.RecordCount(), 1);
         }},
        {kStatements[22], true, false,
         [](World& w) {
             // Same pattern as the Goods rebuild: GoodsIDList is copied to a temp table, dropped,
             // then rebuilt with all 3 rows.
             w.Run(w.goods, "select * into TempGoodsList from GoodsIDList");
             w.Run(w.goods, "drop table GoodsIDList");
         },
         nullptr,
         [](World& w, Query&) {
             EXPECT_EQ(w.Count(w.goods, "GoodsIDList"), 3);
             EXPECT_TRUE(w.IndexExists(w.goods, "ix_goodsidlist_goodsbarid"));
             EXPECT_TRUE(w.IndexExists(w.goods, "ix_goodsidlist_goodsid"));
         }},
        {kStatements[23], true, false, prepareTempGoods, nullptr,
         [](World& w, Query&) { EXPECT_FALSE(w.goods.TableExists("TempGoods")); }},
        {kStatements[24], true, false, prepareTempGoods, nullptr,
         [](World& w, Query&) { EXPECT_FALSE(w.goods.TableExists("TempGoodsList")); }},
        {kStatements[25], false, true, nullptr, nullptr,
         [](World&, Query& q) {
             ASSERT_EQ(q.RecordCount(), 1);
             // The header's 应收 amount reads back as 5.5.
             EXPECT_EQ(q.FieldByName("应收").AsMoney(), ToMoney("5.5"));
         }},
        {kStatements[26], false, true, nullptr, nullptr,
         [](World&, Query& q) {
             ASSERT_EQ(q.RecordCount(), 1);
             // Texts written to number columns store the amounts they denote.
             EXPECT_EQ(q.FieldByName("单价").AsMoney(), ToMoney("2.5"));
         }},
        {kStatements[27], false, true, nullptr,
         [](Query& q) { q.SetParam("x", DateTime::FromCivil(2026, 4, 1)); },
         [](World& w, Query& q) {
             // A ticket settled exactly at the cut-off instant is included.
             EXPECT_EQ(w.ColumnSet(q, "发票编号"), S({Number(1), Number(2)}));
         }},
        {kStatements[28], false, false, nullptr,
         [](Query& q) { q.SetParam("x", DateTime::FromCivil(2026, 4, 1)); },
         [](World& w, Query&) { EXPECT_EQ(w.Count(w.sales, "maintick"), 2); }},
        {kStatements[29], false, false, nullptr, [](Query& q) { q.SetParam("x", Number(3)); },
         [](World& w, Query&) { EXPECT_EQ(w.Count(w.sales, "tick"), 6); }},
        {kStatements[30], false, true, nullptr, nullptr,
         [](World&, Query& q) {
             // Empty columns read as "" and 0.
             ASSERT_EQ(q.RecordCount(), 1);
             EXPECT_EQ(q.FieldByName("发票号").AsText(), "");
             EXPECT_EQ(q.FieldByName("发票号数").AsInteger(), 0);
         }},
        {kStatements[31], false, false, nullptr, held9, emptyHeld("tempMtick")},
        {kStatements[32], false, false, nullptr, held9, emptyHeld("temptick")},
        {kStatements[33], false, true, nullptr, held9,
         [](World&, Query& q) {
             ASSERT_EQ(q.RecordCount(), 1);
             // The held ticket's 日期 reads back as a DateTime with its hour kept.
             EXPECT_EQ(q.FieldByName("日期").AsDateTime(), DateTime::FromCivil(2026, 4, 2, 10));
         }},
        {kStatements[34], false, false, nullptr, held9, emptyHeld("tempMtick")},
        {kStatements[35], false, false, nullptr, held9, emptyHeld("temptick")},
        {kStatements[36], false, true, nullptr, nullptr,
         [](World&, Query& q) { EXPECT_EQ(q.RecordCount(), 1); }},
        {kStatements[37], false, true,
         [](World& w) {
             // Setup adds five more held tickets, numbered 20 to 24, before the statement runs.
             for (int i = 0; i < 5; ++i) {
                 AddTicket(w.sales, "select top 1 * from tempMTick",
                           "select top 10 * from temptick", Number(20 + i),
                           DateTime::FromCivil(2026, 4, 3));
             }
         },
         nullptr, [](World&, Query& q) { EXPECT_EQ(q.RecordCount(), 10); }},
        {kStatements[38], false, true, nullptr, nullptr,
         [](World& w, Query& q) {
             // Two held tickets are listed, 9 before 8.
             EXPECT_EQ(w.Column(q, "发票编号"), (std::vector<std::string>{Number(9), Number(8)}));
         }},
        {kStatements[39], false, true, nullptr, [](Query& q) { q.SetParam("x", "%08%"); },
         [](World& w, Query& q) { EXPECT_EQ(w.Column(q, "发票编号"), std::vector{Number(8)}); }},
        {kStatements[40], false, true, nullptr, held9,
         [](World& w, Query& q) {
             EXPECT_EQ(w.Column(q, "序号"), (std::vector<std::string>{"1", "2"}));
             q.Last();
             EXPECT_DOUBLE_EQ(q.FieldByName("数量").AsFloat(), 1.2);
             EXPECT_EQ(q.FieldByName("利润").AsMoney(), ToMoney("0.7"));
         }},
        {kStatements[41], false, true, nullptr, nullptr,
         [](World& w, Query& q) {
             // All four seeded tickets come back, in descending order.
             EXPECT_EQ(w.Column(q, "发票编号"),
                       (std::vector<std::string>{Number(4), Number(3), Number(2), Number(1)}));
         }},
        {kStatements[42], false, true, nullptr, [](Query& q) { q.SetParam("x", "%03%"); },
         [](World& w, Query& q) { EXPECT_EQ(w.Column(q, "发票编号"), std::vector{Number(3)}); }},
        {kStatements[43], false, true, nullptr, [](Query& q) { q.SetParam("x", Number(2)); },
         [](World& w, Query& q) {
             // Money read as text drops trailing zeros, so 3.00 reads back as "3".
             EXPECT_EQ(w.Column(q, "金额"), (std::vector<std::string>{"2.5", "3"}));
         }},
        {kStatements[44], false, true, nullptr,
         [](Query& q) {
             // A date text includes 00:00:00 of that day; a date-and-time text is exact.
             q.SetParam("x", "2026-04-01");
             q.SetParam("y", "2026-04-01 12:00:00");
         },
         [](World& w, Query& q) {
             // Ticket 2 and ticket 3 both satisfy the date-text and date-and-time bounds.
             EXPECT_EQ(w.ColumnSet(q, "发票编号"), S({Number(2), Number(3)}));
         }},
        {kStatements[45], false, false, nullptr,
         [](Query& q) {
             q.SetParam("x", "2026-03-31");
             q.SetParam("y", "2026-04-01");
         },
         [](World& w, Query&) {
             // Both ends included: 23:59:59 of the 31st and 00:00:00 of the 1st go.
             Query q(w.sales);
             q.SetSql("select * from maintick order by 发票编号 Desc");
             q.Open();
             // Of the four seeded tickets only 4 and 3 remain.
             EXPECT_EQ(w.Column(q, "发票编号"), (std::vector<std::string>{Number(4), Number(3)}));
         }},
        {join, false, true, nullptr,
         [](Query& q) {
             q.SetParam("x", "%100%");
             q.SetParam("y", "%可乐%");
             q.SetParam("u", "2026-04-01");
             q.SetParam("v", "2026-04-01 23:59:59");
         },
         [](World& w, Query& q) {
             // Lines of tickets 2 and 3 that sold 可口可乐, with header and line columns.
             EXPECT_EQ(q.RecordCount(), 2);
             // Both rows are for goods 1001, and the first row carries that ticket's header amount
             // and line profit.
             EXPECT_EQ(w.ColumnSet(q, "发票编号"), S({Number(2), Number(3)}));
             EXPECT_EQ(w.ColumnSet(q, "商品编码"), S({"1001"}));
             q.First();
             EXPECT_EQ(q.FieldByName("应收").AsMoney(), ToMoney("5.5"));
             EXPECT_EQ(q.FieldByName("利润").AsMoney(), ToMoney("0.7"));
         }},
        {kStatements[47], false, true, nullptr, nullptr,
         [](World&, Query& q) {
             ASSERT_EQ(q.RecordCount(), 1);
             // The flag column reads back as true.
             EXPECT_TRUE(q.FieldByName("Usetemp").AsBool());
         }},
        {kStatements[48], false, true, nullptr, nullptr,
         [](World&, Query& q) {
             ASSERT_EQ(q.RecordCount(), 2);
             // The stored passwords equal PasswordScramble of their plain texts, in row order.
             EXPECT_EQ(q.FieldByName("PW").AsText(), PasswordScramble("1111"));
             q.Next();
             EXPECT_EQ(q.FieldByName("PW").AsText(), PasswordScramble("8888"));
         }},
        {kStatements[49], false, true, nullptr, nullptr,
         [](World&, Query& q) { EXPECT_EQ(q.RecordCount(), 2); }},
    };
}

// Checks that every statement text has a case. Because the size check also holds, there are as
// many distinct case texts as statements.
TEST(StatementTable, EveryStatementHasACase) {
    std::set<std::string> covered;
    for (const auto& c : Cases())
        covered.insert(c.sql);
    for (const char* sql : kStatements)
        EXPECT_TRUE(covered.count(sql)) << sql;
    EXPECT_EQ(covered.size(), std::size(kStatements));
}

// The parameter is an index into Cases().
class StatementEffect : public ::testing::TestWithParam<std::size_t> {};

TEST_P(StatementEffect, RunsWithItsEffect) {
    // Each run builds the list again and copies its own case.
    const StatementCase c = Cases()[GetParam()];
    SCOPED_TRACE(c.sql);
    // A new World for each case keeps one statement's effects out of the next.
    World world;
    if (c.before)
        c.before(world);
    // The parameters are bound after SetSql, as the query expects, and before Open or Exec.
    Query q(c.goods ? world.goods : world.sales);
    q.SetSql(c.sql);
    if (c.params)
        c.params(q);
    if (c.opens) {
        q.Open();
    } else {
        q.Exec();
    }
    // The check gets both the World, for counts through new queries, and the query, for its
    // result.
    c.check(world, q);
}

// Creates one test per statement index, named "Statement" followed by the index.
INSTANTIATE_TEST_SUITE_P(AllStatements, StatementEffect,
                         ::testing::Range<std::size_t>(0, std::size(kStatements)),
                         [](const auto& info) { return "Statement" + std::to_string(info.param); });

}  // namespace pos::data::statement_test
