/*
 * Checks the number-text helpers. Double formatting rounds half away from zero, unlike Money's
 * half-even texts. ParseFloat and ParseInteger return an empty optional for text they refuse. The
 * To* conversions throw ConversionError instead. Short texts drop trailing zeros, and ticket
 * counters are zero-padded.
 */
#include "common/number_text.h"

#include <gtest/gtest.h>

namespace pos {
namespace {

// 0.125 becomes 0.13 and -0.125 becomes -0.13, away from zero. 2.675 becomes 2.68 although the
// double nearest 2.675 lies just below it. -0.0004 rounds to zero and loses its sign.
TEST(NumberText, FloatFormatsRoundHalvesAwayFromZero) {
    struct Case {
        double value;
        const char* quantity;  // 0.###
        const char* weight;    // 0.000
        // Each comment gives the format pattern that the column is expected to match.
        const char* plain;     // 0.00
    } cases[] = {
        {2.50, "2.5", "2.500", "2.50"},
        {1.23456, "1.235", "1.235", "1.23"},
        {1.0005, "1.001", "1.001", "1.00"},
        {0.125, "0.125", "0.125", "0.13"},
        {-0.125, "-0.125", "-0.125", "-0.13"},
        {1.234, "1.234", "1.234", "1.23"},
        {3, "3", "3.000", "3.00"},
        {0.0004, "0", "0.000", "0.00"},
        {-0.0004, "0", "0.000", "0.00"},
        {1000, "1000", "1000.000", "1000.00"},
        {2.675, "2.675", "2.675", "2.68"},
        {12.34, "12.34", "12.340", "12.34"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatQuantity(c.value), c.quantity) << c.value;
        EXPECT_EQ(FormatWeight(c.value), c.weight) << c.value;
        EXPECT_EQ(FormatFloat00(c.value), c.plain) << c.value;
    }
}

// Surrounding spaces, a bare leading or trailing dot, a plus sign and exponents are accepted.
// Commas, hex, inf, nan, a result too large for a double and full-width digits are refused.
TEST(NumberText, ParseFloatAcceptsWhatTheStationAccepts) {
    struct Case {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"3", 3.0},
        {"12.75", 12.75},
        {"-2", -2.0},
        {"1e5", 1e5},
        {" 2.5 ", 2.5},
        {".5", 0.5},
        {"5.", 5.0},
        {"+1", 1.0},
        {"00", 0.0},
        {"0.0", 0.0},
        {"1E-2", 0.01},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"abc", std::nullopt},
        {"1,5", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1e", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"0x1A", std::nullopt},
        {"1e999", std::nullopt},
        {"１２", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseFloat(c.text), c.value) << '"' << c.text << '"';
    }
}

// Stricter than ParseFloat: there are no spaces, decimals or exponents, and the value must fit in
// 32 bits, so 2147483648 is refused while -2147483648 is kept.
TEST(NumberText, ParseIntegerIsDigitsWithOptionalSign) {
    struct Case {
        const char* text;
        std::optional<std::int32_t> value;
    } cases[] = {
        {"30", 30},
        {"-5", -5},
        {"+7", 7},
        {"0", 0},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {" 3", std::nullopt},
        {"3.0", std::nullopt},
        {"1e2", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseInteger(c.text), c.value) << '"' << c.text << '"';
    }
}

TEST(NumberText, ConversionsThrowWithTheText) {
    try {
        ToFloat("12a");
        FAIL() << "no error";
    } catch (const ConversionError& e) {
        // The message must contain the rejected text, so whoever catches the error can show which
        // input failed.
        EXPECT_NE(std::string(e.what()).find("12a"), std::string::npos);
    }
    EXPECT_THROW(ToInteger("x"), ConversionError);
    // An empty text is refused by ToMoney, just as Money::Parse refuses it.
    EXPECT_THROW(ToMoney(""), ConversionError);
    EXPECT_EQ(ToInteger("100"), 100);
}

TEST(NumberText, ShortestText) {
    EXPECT_EQ(ShortestText(2.50), "2.5");
    EXPECT_EQ(ShortestText(1e3), "1000");
    EXPECT_EQ(ShortestText(-2), "-2");
    EXPECT_EQ(ShortestText(0.001), "0.001");
    EXPECT_EQ(ShortestText(0), "0");
    EXPECT_EQ(ShortestText(12.75), "12.75");
}

// Counters shorter than 13 digits get leading zeros, and longer ones are kept whole; a prefix
// letter is simply put in front.
TEST(NumberText, TicketCounterHasAtLeastThirteenDigits) {
    EXPECT_EQ(FormatTicketCounter(1), "0000000000001");
    EXPECT_EQ(FormatTicketCounter(1234), "0000000001234");
    EXPECT_EQ(FormatTicketCounter(12345678901234), "12345678901234");
    EXPECT_EQ("A" + FormatTicketCounter(1234), "A0000000001234");
}

}  // namespace
}  // namespace pos
