/*
 * Checks that text converts both ways between UTF-8 and GBK, with characters that cannot be
 * converted replaced, and that byte-based length, cut and pad work on GBK strings. It also checks
 * UTF-8 validation and DateTime text, parsing and calendar arithmetic. Each test stands alone and
 * shares no state.
 */
#include <gtest/gtest.h>

#include "common/date_time.h"
#include "common/gbk.h"

namespace pos {
namespace {

TEST(Gbk, ConvertsBothWaysAndCountsBytes) {
    EXPECT_EQ(ToGbk("恒远"), "\xBA\xE3\xD4\xB6");
    EXPECT_EQ(ToGbk("￥12.50"),
              "\xA3\xA4"
              "12.50");
    EXPECT_EQ(FromGbk("\xBA\xE3\xD4\xB6"), "恒远");
    // Seven ASCII letters take one byte each and the two Chinese characters take two bytes each in
    // GBK, so 7 + 4 = 11.
    EXPECT_EQ(GbkLength("ABCDEFG可乐"), 11u);
    EXPECT_EQ(GbkLength(""), 0u);
}

TEST(Gbk, WhatGbkCannotHoldBecomesAQuestionMark) {
    // A character outside GBK, a byte that is not UTF-8 and a sequence cut off at the end each
    // become exactly one question mark.
    EXPECT_EQ(ToGbk("a😀b"), "a?b");
    EXPECT_EQ(ToGbk("x\xFFy"), "x?y");        // not UTF-8 at all
    EXPECT_EQ(ToGbk("可\xE5"), "\xBF\xC9?");  // truncated sequence at the end
    // In the other direction a bad GBK byte does not become a question mark; it becomes a
    // three-byte UTF-8 sequence.
    EXPECT_EQ(FromGbk("a\xFF"), "a\xEF\xBF\xBD");
}

TEST(Gbk, CutAndPadCountBytes) {
    std::string gbk = ToGbk("ABCDEFG可乐");
    // The cut counts bytes, not characters: 8 bytes keep the seven letters and only the first byte
    // of the next two-byte character.
    EXPECT_EQ(CutBytes(gbk, 8), "ABCDEFG\xBF");
    EXPECT_EQ(CutBytes("ab", 8), "ab");
    // Padding adds spaces on the right up to the width, and a longer text is returned whole, never
    // cut.
    EXPECT_EQ(PadBytes("2.50", 7), "2.50   ");
    EXPECT_EQ(PadBytes("12345678", 7), "12345678");
}

TEST(Gbk, Utf8Validity) {
    EXPECT_TRUE(IsValidUtf8("收银员 abc"));
    EXPECT_FALSE(IsValidUtf8("\xCA\xD5\xD2\xF8"));  // GBK bytes of 收银
    EXPECT_FALSE(IsValidUtf8("\xC0\x80"));          // overlong
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));      // surrogate
}

TEST(DateTime, TextsAndParsing) {
    DateTime t = DateTime::FromCivil(2026, 4, 1, 9, 5, 7);
    EXPECT_EQ(t.ShortDate(), "2026-04-01");
    EXPECT_EQ(t.LongTime(), "09:05:07");
    EXPECT_EQ(t.StorageText(), "2026-04-01 09:05:07");
    EXPECT_EQ(t.DisplayText(), "2026-04-01 09:05:07");
    EXPECT_EQ(t.DateOnly().DisplayText(), "2026-04-01");
    // Parse accepts a date without a time, unpadded fields and a missing seconds part, which reads
    // as zero seconds.
    EXPECT_EQ(DateTime::Parse("2026-04-01"), DateTime::FromCivil(2026, 4, 1));
    EXPECT_EQ(DateTime::Parse("2026-4-1 9:05"), DateTime::FromCivil(2026, 4, 1, 9, 5));
    EXPECT_EQ(DateTime::Parse("2026-04-01 09:05:07"), t);
    // These fail for an impossible day or month, a wrong separator, an ISO "T", hour 24, a
    // two-digit year or a trailing space.
    for (const char* bad : {"", "2026-02-30", "2026-13-01", "2026/04/01", "2026-04-01T09:05",
                            "2026-04-01 24:00:00", "26-04-01", "2026-04-01 "}) {
        EXPECT_FALSE(DateTime::Parse(bad).has_value()) << bad;
    }
}

TEST(DateTime, ArithmeticCrossesMonthsYearsAndLeapDays) {
    EXPECT_EQ(DateTime::FromCivil(2024, 3, 1).AddDays(-1).ShortDate(), "2024-02-29");
    EXPECT_EQ(DateTime::FromCivil(2026, 12, 31, 23, 59, 59).AddSeconds(1).StorageText(),
              "2027-01-01 00:00:00");
    // Times before 1970 format like any other time.
    EXPECT_EQ(DateTime::FromCivil(1969, 12, 31, 12).StorageText(), "1969-12-31 12:00:00");
    EXPECT_LT(DateTime::FromCivil(2026, 4, 1), DateTime::FromCivil(2026, 4, 1, 0, 0, 1));
}

}  // namespace
}  // namespace pos
