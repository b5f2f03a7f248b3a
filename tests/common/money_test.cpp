/*
 * Checks Money, a fixed-point amount held as a 64-bit count of ten-thousandths (12.50 is 125000
 * units). Parsing rounds extra decimals to four places, half to even. The two-decimal texts round
 * half to even again, and products and quotients round to a whole unit. Overflow and division by
 * zero throw instead of giving a wrong value.
 */
#include "common/money.h"

#include <gtest/gtest.h>

#include "common/number_text.h"

namespace pos {
namespace {

TEST(Money, ParsesExactlyAndRoundsToFourDecimalsHalfEven) {
    struct Case {
        const char* text;
        std::int64_t units;
    } cases[] = {
        {"12.50", 125000},
        {"-0.5", -5000},
        {"0.00005", 0},
        {"0.00015", 2},
        {"0.000151", 2},
        {"0.00025", 2},
        {"1e3", 10000000},
        {" 7 ", 70000},
        {"+3.", 30000},
        {".25", 2500},
        {"0.99999999999999999999995", 10000},
    };
    for (const auto& c : cases) {
        auto m = Money::Parse(c.text);
        ASSERT_TRUE(m.has_value()) << c.text;
        EXPECT_EQ(m->Units(), c.units) << c.text;
    }
}

TEST(Money, RejectsTextsThatAreNotNumbers) {
    // An exponent is accepted, but "1e30" fails because it does not fit in the 64-bit unit count.
    for (const char* text : {"", "-", ".", "abc", "1,000", "12.5元", "1e", "0x10", "nan", "1e30"}) {
        EXPECT_FALSE(Money::Parse(text).has_value()) << text;
    }
}

TEST(Money, TextsRoundHalvesToEven) {
    struct Case {
        const char* amount;
        const char* plain;
        const char* yuan;
    } cases[] = {
        {"0.8415", "0.84", "￥0.84"},
        {"0.125", "0.12", "￥0.12"},
        {"0.135", "0.14", "￥0.14"},
        {"11.106", "11.11", "￥11.11"},
        {"2.5", "2.50", "￥2.50"},
        {"-0.125", "-0.12", "￥-0.12"},
        {"-0.001", "0.00", "￥0.00"},
        {"0", "0.00", "￥0.00"},
        {"123456.785", "123456.78", "￥123456.78"},
    };
    for (const auto& c : cases) {
        Money m = ToMoney(c.amount);
        EXPECT_EQ(m.Format00(), c.plain) << c.amount;
        EXPECT_EQ(m.FormatYuan(), c.yuan) << c.amount;
    }
}

TEST(Money, TheYuanSignIsTheTwoGbkBytesA3A4) {
    EXPECT_EQ(std::string(kYuanSign), "\xEF\xBF\xA5");  // U+FFE5, GBK A3 A4
}

TEST(Money, WorkedFiguresOfLinePricing) {
    // Sale price times discount percent over 100, as the till prices a line.
    EXPECT_EQ(ToMoney("0.99").Times(std::int64_t{85}).DividedBy(100).FormatYuan(), "￥0.84");
    EXPECT_EQ(ToMoney("0.25").Times(std::int64_t{50}).DividedBy(100).FormatYuan(), "￥0.12");
    EXPECT_EQ(ToMoney("10.00").Times(std::int64_t{85}).DividedBy(100).FormatYuan(), "￥8.50");
    // A total-price scale label: 01234 fen, discount 90.
    Money label = ToMoney("01234").DividedBy(100).Times(std::int64_t{90}).DividedBy(100);
    EXPECT_EQ(label.Units(), 111060);
    EXPECT_EQ(label.FormatYuan(), "￥11.11");
    // A weighed line: 10.00 a kilo, 1.234 kg.
    EXPECT_EQ(ToMoney("10.00").Times(1.234).Format00(), "12.34");
    EXPECT_EQ(ToMoney("12.34").Times(0.9).FormatYuan(), "￥11.11");
    // Profit of three at 10.00 - 7.00.
    EXPECT_EQ((ToMoney("10") - ToMoney("7")).Times(3.0).ShortText(), "9");
}

TEST(Money, ProductsAndQuotientsRoundHalfEvenAtFourDecimals) {
    EXPECT_EQ(Money::FromUnits(1).Times(0.5).Units(), 0);    // 0.00005 -> 0.0000
    EXPECT_EQ(Money::FromUnits(3).Times(0.5).Units(), 2);    // 0.00015 -> 0.0002
    EXPECT_EQ(Money::FromUnits(5).DividedBy(2).Units(), 2);  // 2.5 units -> 2
    EXPECT_EQ(Money::FromUnits(7).DividedBy(2).Units(), 4);  // 3.5 units -> 4
    EXPECT_EQ(Money::FromUnits(-7).DividedBy(2).Units(), -4);
    // 0.1 * 3 is exactly 0.3 in money, not 0.30000000000000004.
    EXPECT_EQ(ToMoney("0.1").Times(3.0).Units(), 3000);
    EXPECT_EQ(ToMoney("2.35").Times(-1.5).Units(), -35250);
    EXPECT_THROW(ToMoney("1").DividedBy(0), std::domain_error);
}

TEST(Money, ShortTextHasUpToFourDecimals) {
    EXPECT_EQ(ToMoney("9").ShortText(), "9");
    EXPECT_EQ(ToMoney("12.50").ShortText(), "12.5");
    EXPECT_EQ(ToMoney("-0.0001").ShortText(), "-0.0001");
    EXPECT_EQ(ToMoney("0").ShortText(), "0");
}

TEST(Money, FromDoubleTakesTheDecimalTheDoubleDenotes) {
    // The double sum 0.1 + 0.2 is slightly above 0.3 in binary, yet it gives exactly 3000 units.
    EXPECT_EQ(Money::FromDouble(0.1 + 0.2).Units(), 3000);
    EXPECT_EQ(Money::FromDouble(12.5).Units(), 125000);
    EXPECT_EQ(Money::FromDouble(-4.5).Units(), -45000);
}

TEST(Money, OverflowIsAnErrorNotAWrap) {
    // One below the largest unit count plus 5 units, or doubled, goes past the 64-bit range and
    // must throw rather than wrap to a negative amount.
    Money big = Money::FromUnits(INT64_MAX - 1);
    EXPECT_THROW(big + Money::FromUnits(5), std::out_of_range);
    EXPECT_THROW(big.Times(2.0), std::out_of_range);
}

}  // namespace
}  // namespace pos
