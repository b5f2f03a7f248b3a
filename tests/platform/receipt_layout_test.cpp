/*
 * Pins, byte for byte in GBK, the receipt text built by the layout functions: the header, one line
 * per item, the footer and the note for a deleted item. A width of exactly "32" gives the narrow
 * layout and any other string gives the wide one. Item lines pad or cut the name, unit price and
 * quantity to fixed columns and leave the amount as it is. The footer formats the tendered amount
 * and rejects one that is not a number.
 */
#include "platform/receipt_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/number_text.h"

namespace pos {
namespace {

using namespace std::string_literals;

// Expected bytes are written out by hand in GBK; the comments give the text.

std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Each piece keeps its line feed, so "a\nb\n" gives "a\n" and "b\n", and the sizes tested
    // below include it.
    for (std::size_t end; (end = bytes.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(bytes.substr(start, end + 1 - start));
    }
    // Bytes after the last line feed are not returned, so a missing final line feed is reported
    // here.
    EXPECT_EQ(start, bytes.size()) << "bytes after the last line feed";
    return lines;
}

TEST(ReceiptHeader, NarrowLayoutByteForByte) {
    const std::string expected =
        "       \xBA\xE3\xD4\xB6\xB3\xAC\xCA\xD0\n"  // 恒远超市
        "\xB5\xD8\xD6\xB7:\xC8\xCB\xC3\xF1\xC2\xB7"
        "88\xBA\xC5\n"                      // 地址:人民路88号
        "\xB5\xE7\xBB\xB0:0571-88886666\n"  // 电话:
        "\xC3\xFB\xB3\xC6       \xB5\xA5\xBC\xDB    \xCA\xFD\xC1\xBF \xD0\xA1\xBC\xC6\n"
        "================================\n";
    EXPECT_EQ(PrintHeader32("恒远超市", "人民路88号", "0571-88886666"), expected);
    // The general entry point with "32" must match the narrow builder exactly.
    EXPECT_EQ(PrintHeader("32", "恒远超市", "人民路88号", "0571-88886666"), expected);
    // The column line is 29 bytes: four two-byte headings take 16, the spaces after them take 7, 4
    // and 1, and the line feed takes 1.
    EXPECT_EQ(Lines(expected).at(3).size(), 29u);
}

TEST(ReceiptHeader, WideLayoutByteForByteForEveryOtherWidth) {
    const std::string expected =
        "           \xBA\xE3\xD4\xB6\xB3\xAC\xCA\xD0\n"
        "\xB5\xD8\xD6\xB7:\xC8\xCB\xC3\xF1\xC2\xB7"
        "88\xBA\xC5\n"
        "\xB5\xE7\xBB\xB0:0571-88886666\n"
        "\xC3\xFB\xB3\xC6             \xB5\xA5\xBC\xDB     \xCA\xFD\xC1\xBF  \xD0\xA1\xBC\xC6\n"
        "========================================\n";
    EXPECT_EQ(PrintHeader40("恒远超市", "人民路88号", "0571-88886666"), expected);
    // Wide: 16 bytes of headings, then 13, 5 and 2 spaces, then the line feed, make 37.
    EXPECT_EQ(Lines(expected).at(3).size(), 37u);
    // Every width except exactly "32" selects this wide header, even one with a trailing space,
    // "33" or an empty string.
    for (const char* width : {"40", "默认", "", "32 ", "33"}) {
        EXPECT_EQ(PrintHeader(width, "恒远超市", "人民路88号", "0571-88886666"), expected)
            << "width \"" << width << "\"";
    }
}

// expected holds the GBK bytes of the whole line, including its line feed.
struct ItemCase {
    const char* what;
    const char* name;
    const char* price;
    const char* quantity;
    const char* amount;
    std::string expected;
};

TEST(ReceiptItemLine, NarrowLayout) {
    // Columns: name 11, unit price 8, quantity 5, then the amount.
    const ItemCase cases[] = {
        {"short name padded", "可乐", "2.50", "1", "2.50",
         "\xBF\xC9\xC0\xD6       "
         "2.50    "
         "1    "
         "2.50\n"},
        {"cut splits a character: its lead byte becomes a dot", "ABCDEFG可乐", "2.50", "1", "2.50",
         "ABCDEFG... "
         "2.50    "
         "1    "
         "2.50\n"},
        {"exactly 10 bytes padded, not cut", "ABCDEFGH可", "3.00", "2", "6.00",
         "ABCDEFGH\xBF\xC9 "
         "3.00    "
         "2    "
         "6.00\n"},
        {"11 bytes cut to 8", "ABCDEFGHIJK", "1.00", "1", "1.00",
         "ABCDEFGH.. "
         "1.00    "
         "1    "
         "1.00\n"},
        {"cut ending on a whole character", "ABCDEF可乐口", "1.00", "1", "1.00",
         "ABCDEF\xBF\xC9.. "
         "1.00    "
         "1    "
         "1.00\n"},
        {"lead byte 0x81 at byte 8 is left", "ABCDEFG丂丂", "1.00", "1", "1.00",
         "ABCDEFG\x81.. "
         "1.00    "
         "1    "
         "1.00\n"},
        {"byte 7 a space: left", "ABCDEF 可乐", "1.00", "1", "1.00",
         "ABCDEF \xBF.. "
         "1.00    "
         "1    "
         "1.00\n"},
        {"byte 7 0x21: left", "ABCDEF!可乐", "1.00", "1", "1.00",
         "ABCDEF!\xBF.. "
         "1.00    "
         "1    "
         "1.00\n"},
        {"byte 7 0x22: marked", "ABCDEF\"可乐", "1.00", "1", "1.00",
         "ABCDEF\"... "
         "1.00    "
         "1    "
         "1.00\n"},
        {"byte 7 0x80 (the euro sign): marked", "ABCDEF€可乐", "1.00", "1", "1.00",
         "ABCDEF\x80... "
         "1.00    "
         "1    "
         "1.00\n"},
        {"byte 7 a trail byte 0x40: marked", "ABCDE丂可乐", "1.00", "1", "1.00",
         "ABCDE\x81@... "
         "1.00    "
         "1    "
         "1.00\n"},
        {"byte 7 a trail byte above 0x80: left", "ABCDE可乐口", "1.00", "1", "1.00",
         "ABCDE\xBF\xC9\xC0.. "
         "1.00    "
         "1    "
         "1.00\n"},
        {"byte 8 0x21: left", "ABCDEFG!HIJ", "1.00", "1", "1.00",
         "ABCDEFG!.. "
         "1.00    "
         "1    "
         "1.00\n"},
        {"byte 8 a space: marked", "ABCDEFG HIJ", "1.00", "1", "1.00",
         "ABCDEFG... "
         "1.00    "
         "1    "
         "1.00\n"},
        {"unit price of 8 bytes loses its tail", "可乐", "12345.67", "1", "12345.67",
         "\xBF\xC9\xC0\xD6       "
         "12345.6 "
         "1    "
         "12345.67\n"},
        {"unit price of exactly 7 bytes kept", "可乐", "1234.56", "1", "1234.56",
         "\xBF\xC9\xC0\xD6       "
         "1234.56 "
         "1    "
         "1234.56\n"},
        {"quantity of exactly 4 bytes kept", "可乐", "2.00", "1.25", "2.50",
         "\xBF\xC9\xC0\xD6       "
         "2.00    "
         "1.25 "
         "2.50\n"},
        {"quantity longer than 4 bytes cut", "可乐", "2.00", "12.345", "24.69",
         "\xBF\xC9\xC0\xD6       "
         "2.00    "
         "12.3 "
         "24.69\n"},
        {"amount never padded or cut", "可乐", "9999.99", "1000", "9999990.00",
         "\xBF\xC9\xC0\xD6       "
         "9999.99 "
         "1000 "
         "9999990.00\n"},
        {"character GBK cannot hold printed as ?", "可乐😀", "2.50", "1", "2.50",
         "\xBF\xC9\xC0\xD6?      "
         "2.50    "
         "1    "
         "2.50\n"},
    };
    // A name of up to 10 bytes is padded to 11. A longer one keeps 8 bytes, then "..", then a
    // space. The eighth byte itself becomes a dot when the seventh is 0x22, 0x40, 0x80 or a letter
    // and the eighth is a lead byte such as 0xBF or a space. It is kept when the seventh is a
    // space, 0x21 or above 0x80, or when the eighth is 0x81, 0x21 or a letter.
    for (const ItemCase& c : cases) {
        // The unit price keeps at most 7 bytes and the quantity at most 4, each padded with spaces
        // to 8 and 5. The amount follows unchanged. A character GBK lacks becomes one ? byte and
        // is counted like any other byte.
        EXPECT_EQ(PrintItemLine(c.name, c.price, c.quantity, c.amount, "32"), c.expected) << c.what;
    }
}

TEST(ReceiptItemLine, WideLayout) {
    // Columns: name 17, unit price 9, quantity 6, then the amount.
    const ItemCase cases[] = {
        {"short name padded", "可乐", "2.50", "1", "2.50",
         "\xBF\xC9\xC0\xD6             "
         "2.50     "
         "1     "
         "2.50\n"},
        {"exactly 16 bytes padded, not cut", "ABCDEFGHIJKLMNOP", "2.50", "1", "2.50",
         "ABCDEFGHIJKLMNOP "
         "2.50     "
         "1     "
         "2.50\n"},
        {"17 bytes cut to 14", "ABCDEFGHIJKLMNOPQ", "2.50", "1", "2.50",
         "ABCDEFGHIJKLMN.. "
         "2.50     "
         "1     "
         "2.50\n"},
        {"cut splits a character", "ABCDEFGHIJKLM可乐", "2.50", "1", "2.50",
         "ABCDEFGHIJKLM... "
         "2.50     "
         "1     "
         "2.50\n"},
        {"cut ending on a whole character", "ABCDEFGHIJKL可乐口", "2.50", "1", "2.50",
         "ABCDEFGHIJKL\xBF\xC9.. "
         "2.50     "
         "1     "
         "2.50\n"},
        {"lead byte 0x81 at byte 14 is left", "ABCDEFGHIJKLM丂丂", "2.50", "1", "2.50",
         "ABCDEFGHIJKLM\x81.. "
         "2.50     "
         "1     "
         "2.50\n"},
        {"byte 13 a space: left", "ABCDEFGHIJKL 可乐", "2.50", "1", "2.50",
         "ABCDEFGHIJKL \xBF.. "
         "2.50     "
         "1     "
         "2.50\n"},
        {"unit price of exactly 8 bytes kept", "可乐", "12345.67", "1", "12345.67",
         "\xBF\xC9\xC0\xD6             "
         "12345.67 "
         "1     "
         "12345.67\n"},
        {"unit price of 9 bytes cut", "可乐", "123456.78", "1", "123456.78",
         "\xBF\xC9\xC0\xD6             "
         "123456.7 "
         "1     "
         "123456.78\n"},
        {"quantity of exactly 5 bytes kept", "可乐", "1.00", "12345", "12345.00",
         "\xBF\xC9\xC0\xD6             "
         "1.00     "
         "12345 "
         "12345.00\n"},
        {"quantity of 6 bytes cut", "可乐", "1.00", "123456", "123456.00",
         "\xBF\xC9\xC0\xD6             "
         "1.00     "
         "12345 "
         "123456.00\n"},
    };
    // The same rules apply with wider columns. Names of up to 16 bytes are padded to 17, and
    // longer names are cut to 14 bytes plus ".." and a space. The unit price keeps 8 bytes in a
    // 9-byte column, and the quantity keeps 5 in 6.
    for (const ItemCase& c : cases) {
        EXPECT_EQ(PrintItemLine(c.name, c.price, c.quantity, c.amount, "40"), c.expected) << c.what;
    }
}

TEST(ReceiptItemLine, EveryWidthButThirtyTwoIsWide) {
    const std::string wide =
        "ABCDEFGHIJKLMN.. "
        "2.50     "
        "1     "
        "2.50\n";
    // Only the exact string "32" is narrow: " 32" and "320" both fall to the wide columns.
    for (const char* width : {"40", "默认", "", " 32", "320"}) {
        EXPECT_EQ(PrintItemLine("ABCDEFGHIJKLMNOPQ", "2.50", "1", "2.50", width), wide)
            << "width \"" << width << "\"";
    }
}

TEST(ReceiptFooter, NarrowLayoutByteForByte) {
    const std::string expected =
        "================================\n"
        "\xD7\xDC\xBC\xC6:                "
        "25.50\n"  // 总计:
        "\xB8\xB6\xBD\xF0\xB6\xEE:"
        "30.00       "
        "\xD5\xD2\xC1\xE3:4.50\n"                    // 付金额: 找零:
        "\xB5\xA5\xBE\xDD\xBA\xC5:A0000000000001\n"  // 单据号:
        "\xC8\xD5\xC6\xDA:2024-05-01 14:30:00\n"     // 日期:
        "================================\n";
    // The narrow footer has six lines, with the document number and the date on lines of their
    // own; the wide footer below puts both on one line.
    EXPECT_EQ(PrintFooter("25.50", "30", "4.50", "A0000000000001", "2024-05-01 14:30:00", "32"),
              expected);
    // The total line fits the five-byte label and its padding into 21 bytes before the amount,
    // then adds the line feed: 21 + 5 + 1.
    EXPECT_EQ(Lines(expected).at(1).size(), 21u + 5 + 1);
}

TEST(ReceiptFooter, WideLayoutByteForByte) {
    const std::string expected =
        "========================================\n"
        "\xD7\xDC\xBC\xC6:                          "
        "25.50\n"
        "\xB8\xB6\xBD\xF0\xB6\xEE: "
        "30.00       "
        " \xD5\xD2\xC1\xE3: "
        "4.50\n"
        "A0000000000001    2024-05-01 14:30:00\n"
        "========================================\n";
    for (const char* width : {"40", "默认", ""}) {
        EXPECT_EQ(
            PrintFooter("25.50", "30", "4.50", "A0000000000001", "2024-05-01 14:30:00", width),
            expected)
            << "width \"" << width << "\"";
    }
    // Here the label and its padding take 31 bytes before the five-byte amount.
    EXPECT_EQ(Lines(expected).at(1).size(), 31u + 5 + 1);
}

TEST(ReceiptFooter, TenderedIsFormattedAndFittedToTwelveBytes) {
    const std::string kChange = "\xD5\xD2\xC1\xE3:";  // 找零:
    const struct {
        const char* tendered;
        const char* fitted;
    } cases[] = {
        {"30", "30.00       "},
        {"30.125", "30.12       "},  // halves to even
        {"30.135", "30.14       "},
        {"123456789.5", "123456789.50"},  // exactly 12
        {"98765432101", "98765432101."},  // 14 after formatting, cut
        {"123456789012.3", "123456789012"},
    };
    // Each tendered value is formatted to two decimals, then padded to 12 bytes or cut to its
    // first 12. For example, 98765432101 becomes 98765432101.00, which is 14 bytes, and keeps
    // 98765432101. with the point.
    for (const auto& c : cases) {
        std::vector<std::string> narrow =
            Lines(PrintFooter("25.50", c.tendered, "4.50", "A1", "2024-05-01", "32"));
        ASSERT_EQ(narrow.size(), 6u);
        EXPECT_EQ(narrow[2], "\xB8\xB6\xBD\xF0\xB6\xEE:"s + c.fitted + kChange + "4.50\n")
            << c.tendered;
        // The 7-byte label plus the 12-byte field puts the change label at offset 19 for every
        // value.
        EXPECT_EQ(narrow[2].find(kChange), 19u) << c.tendered;  // byte 20, counting from 1

        std::vector<std::string> wide =
            Lines(PrintFooter("25.50", c.tendered, "4.50", "A1", "2024-05-01", "40"));
        ASSERT_EQ(wide.size(), 5u);
        // In the wide layout the same 12-byte field sits between single spaces.
        EXPECT_EQ(wide[2], "\xB8\xB6\xBD\xF0\xB6\xEE: "s + c.fitted + " " + kChange + " 4.50\n")
            << c.tendered;
    }
}

TEST(ReceiptFooter, TenderedThatIsNoAmountFailsBeforeAnythingIsProduced) {
    // An empty string, a letter O in place of a zero, or a character after the digits each make
    // both layouts throw ConversionError.
    for (const char* tendered : {"abc", "", "3O", "30元"}) {
        EXPECT_THROW(PrintFooter("25.50", tendered, "4.50", "A1", "2024-05-01", "32"),
                     ConversionError)
            << tendered;
        EXPECT_THROW(PrintFooter("25.50", tendered, "4.50", "A1", "2024-05-01", "40"),
                     ConversionError)
            << tendered;
    }
}

TEST(ReceiptDeletionNote, NameAndQuantityNeitherCutNorPadded) {
    // **商品:可乐已经删除(数量:2)
    EXPECT_EQ(DeletionNote("可乐", "2"),
              "**\xC9\xCC\xC6\xB7:\xBF\xC9\xC0\xD6\xD2\xD1\xBE\xAD\xC9\xBE\xB3\xFD(\xCA\xFD\xC1\xBF"
              ":2)\n");
    // A long name and a fractional quantity appear in full, because the note is not fitted to any
    // width.
    EXPECT_EQ(DeletionNote("Coca-Cola Zero 330ml x24 can", "1.5"),
              "**\xC9\xCC\xC6\xB7:Coca-Cola Zero 330ml x24 can"
              "\xD2\xD1\xBE\xAD\xC9\xBE\xB3\xFD(\xCA\xFD\xC1\xBF:1.5)\n");
    // A character GBK cannot hold becomes one ? byte, as it does in item lines.
    EXPECT_EQ(
        DeletionNote("可乐😀", "1"),
        "**\xC9\xCC\xC6\xB7:\xBF\xC9\xC0\xD6?\xD2\xD1\xBE\xAD\xC9\xBE\xB3\xFD(\xCA\xFD\xC1\xBF"
        ":1)\n");
}

}  // namespace
}  // namespace pos
