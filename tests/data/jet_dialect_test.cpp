#include "data/jet_dialect.h"

#include <gtest/gtest.h>

#include <chrono>

#include <cstddef>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace pos::data {
namespace {

TEST(JetDialect, SelectIntoTakesTheTopCount) {
    TranslatedStatement t = TranslateJet("select top 10 * into 临时表 from Goods;");
    EXPECT_EQ(t.kind, TranslatedStatement::Kind::SelectInto);
    EXPECT_EQ(t.intoTarget, "临时表");
    EXPECT_EQ(t.intoSource, "Goods");
    EXPECT_EQ(t.intoLimit, 10);
}

// Found by fuzzing: a count past 64 bits threw std::out_of_range.
TEST(JetDialect, SelectIntoWithAnEnormousTopCountLimitsNothing) {
    TranslatedStatement t = TranslateJet("select top 99999999999999999999999 * into a from b");
    EXPECT_EQ(t.kind, TranslatedStatement::Kind::SelectInto);
    EXPECT_EQ(t.intoLimit, std::numeric_limits<long>::max());
}

TEST(JetDialect, ParametersAreMatchedWithTheirColumns) {
    TranslatedStatement t = TranslateJet("select * from goods where (GoodsID=:x)or(Code = :Y)");
    EXPECT_EQ(t.parameterColumns["x"], "GoodsID");
    EXPECT_EQ(t.parameterColumns["y"], "Code");
    EXPECT_EQ(t.editableTable, "goods");
    t = TranslateJet("select * from t where (a ) >= :p and b like :q");
    EXPECT_EQ(t.parameterColumns["p"], "a");
    EXPECT_EQ(t.parameterColumns["q"], "b");
}

TEST(JetDialect, TableNamesAreTheNamesAfterTheirKeywords) {
    struct Case {
        const char* text;
        std::vector<std::string> tables;
    };
    const Case cases[] = {
        {"select * from Goods join 商品 on 1 where x in (select a from goods)",
         {"Goods", "商品", "goods"}},
        {"UPDATE\tt set a=1; insert INTO\n\v\fx values(1); drop TABLE y", {"t", "x", "y"}},
        // The name after a keyword is taken whole, and the search goes on after it.
        {"select * from into x", {"into"}},
        {"select * from 商品from x", {"商品from"}},
        // A keyword is a word of its own: a Chinese character may come before it, a letter,
        // digit or underscore may not, and blanks must follow it.
        {"select 商品from x", {"x"}},
        {"select a_from x, 1from y, fromage z, from(w)", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TranslateJet(c.text).tables, c.tables) << c.text;
    }
}

TEST(JetDialect, ComparisonsAreFoundLeftToRight) {
    using Columns = std::map<std::string, std::string>;
    struct Case {
        const char* text;
        Columns columns;
    };
    const Case cases[] = {
        {"a<>:p1 and b LIKE:p2 and t.c <= :p3", {{"p1", "a"}, {"p2", "b"}, {"p3", "c"}}},
        // The same parameter twice: the later comparison wins, whatever the case.
        {"x=:a or x2 = :A", {{"a", "x2"}}},
        // "like" written straight after a Chinese name is still the operator.
        {"商品like :a", {{"a", "商品"}}},
        {"a商品like:b", {{"b", "a商品"}}},
        // The search goes on right after ":a", so the next column starts there.
        {"x=:a商品=:b", {{"a", "x"}, {"b", "商品"}}},
        // Not comparisons: a word ending in like, "like" run into a name, two parentheses,
        // a split operator, blanks after the colon, a parameter name that is not ASCII.
        {"alike :a or a like商 :b or (c) ) = :c or d < = :d or e = : e or f = :商品", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TranslateJet(c.text).parameterColumns, c.columns) << c.text;
    }
}

TEST(JetDialect, StatementsBecomeWhatSqliteRuns) {
    using Kind = TranslatedStatement::Kind;
    struct Case {
        const char* text;
        Kind kind;
        std::string sql;
        std::string editableTable;
        bool changesSchema;
    };
    const Case cases[] = {
        {"select top 5 * from t order by a;", Kind::Query,
         "select rowid as __pos_rowid, * from t order by a limit 5", "t", false},
        // SQLite refuses a limit past 64 bits; such a count limits nothing.
        {"select top 99999999999999999999999 * from t", Kind::Query,
         "select rowid as __pos_rowid, * from t limit 9223372036854775807", "t", false},
        // A where clause over several lines leaves the rows editable.
        {"select * from t\r\nwhere a = 1\r\n  and b = 2;\r\n", Kind::Query,
         "select rowid as __pos_rowid, * from t\r\nwhere a = 1\r\n  and b = 2", "t", false},
        {"select * from t wherever", Kind::Query, "select * from t wherever", "", false},
        {"select a from t", Kind::Query, "select a from t", "", false},
        {"selectx * from t", Kind::Command, "selectx * from t", "", false},
        {"DELETE * FROM 商品 where a=:p", Kind::Command, "delete from 商品 where a=:p", "", false},
        {" DROP\tTABLE x;", Kind::Command, " DROP\tTABLE x", "", true},
        {"drop tablex", Kind::Command, "drop tablex", "", false},
        // Two semicolons are not one statement of select-into.
        {"select * into a from b;;", Kind::Query, "select * into a from b", "", false},
    };
    for (const Case& c : cases) {
        TranslatedStatement t = TranslateJet(c.text);
        EXPECT_EQ(t.kind, c.kind) << c.text;
        EXPECT_EQ(t.sql, c.sql) << c.text;
        EXPECT_EQ(t.editableTable, c.editableTable) << c.text;
        EXPECT_EQ(t.changesSchema, c.changesSchema) << c.text;
    }
}

std::string Repeated(const std::string& piece, std::size_t atLeast) {
    std::string text;
    while (text.size() < atLeast)
        text += piece;
    return text;
}

// A long run of blanks once took minutes, and a statement of a couple of hundred thousand
// characters exhausted the stack of the library's recursive matcher.
TEST(JetDialect, AMillionCharacterStatementTranslatesQuickly) {
    const std::size_t kMillion = 1'000'000;
    const std::string longWhere = Repeated("(商品编号 = :p) or ", kMillion) + "名称 like :q";
    const std::string longName = Repeated("商品", kMillion);
    struct Case {
        std::string text;
        std::string editableTable;
        std::vector<std::string> tables;
        std::map<std::string, std::string> columns;
    };
    const Case cases[] = {
        {"select * from goods where " + longWhere,
         "goods",
         {"goods"},
         {{"p", "商品编号"}, {"q", "名称"}}},
        {"select * from goods where a" + std::string(kMillion, ' ') + ") = :x",
         "goods",
         {"goods"},
         {{"x", "a"}}},
        {"select * from " + longName + " where x = :y", longName, {longName}, {{"y", "x"}}},
        {"delete * from" + std::string(kMillion, '\t') + "goods where a" +
             std::string(kMillion, '\n') + "like :p",
         "",
         {"goods"},
         {{"p", "a"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        auto started = std::chrono::steady_clock::now();
        TranslatedStatement t = TranslateJet(c.text);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
        EXPECT_EQ(t.editableTable, c.editableTable);
        EXPECT_EQ(t.tables, c.tables);
        EXPECT_EQ(t.parameterColumns, c.columns);
    }
    TranslatedStatement t =
        TranslateJet("select top " + std::string(kMillion, '9') + " * into a from b");
    EXPECT_EQ(t.intoLimit, std::numeric_limits<long>::max());
}

}  // namespace
}  // namespace pos::data
