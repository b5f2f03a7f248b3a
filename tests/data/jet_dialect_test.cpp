#include "data/jet_dialect.h"

#include <gtest/gtest.h>

#include <chrono>

#include <limits>
#include <string>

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

// Found by fuzzing: a long run of blanks after a name took minutes.
TEST(JetDialect, ALongRunOfBlanksTranslatesQuickly) {
    // Three thousand blanks took seconds when the time grew with their square;
    // far more would exhaust the stack of the library's recursive matcher.
    std::string text = "select * from goods where a" + std::string(3000, ' ') + ") = :x";
    auto started = std::chrono::steady_clock::now();
    TranslatedStatement t = TranslateJet(text);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
    EXPECT_EQ(t.parameterColumns["x"], "a");
    EXPECT_EQ(t.editableTable, "goods");
}

}  // namespace
}  // namespace pos::data
