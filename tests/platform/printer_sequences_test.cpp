/*
 * Tests the printer byte sequences. The drawer-kick bytes are fixed. FeedAndReset writes a number
 * of line feeds and then a closing two-byte sequence to an open PrinterDevice, and leaves the port
 * open. FeedAndResetBytes must return the same bytes so they can be sent in one write.
 */
#include "platform/printer_sequences.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/printer_device.h"
#include "support/station_folder_fixture.h"
#include "support/temp_dir.h"

namespace pos {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

using test::ReadFileBytes;

// A station folder whose "lpt1" is a plain file that already holds a receipt.
struct PrinterFile {
    // The existing OLD line lets each test check that the new bytes are appended after it.
    PrinterFile() { std::ofstream(dir / "lpt1", std::ios::binary) << "OLD\n"; }
    std::string Bytes() const { return ReadFileBytes(dir / "lpt1"); }
    test::TempDir dir;
};

TEST(DrawerKick, AllFiveBytesIncludingTheZero) {
    // The s suffix keeps the zero byte; without it the expected string would stop after two bytes.
    EXPECT_EQ(DrawerKickBytes(), "\x1B\x70\x00\x3C\xFF"s);
}

TEST(FeedAndReset, LineFeedsThenInitialise) {
    const struct {
        int lineFeeds;
        std::string bytes;
    } cases[] = {
        {6, "\x0A\x0A\x0A\x0A\x0A\x0A\x1B\x40"},
        {2, "\x0A\x0A\x1B\x40"},
        {0, "\x1B\x40"},
    };
    for (const auto& c : cases) {
        // A fresh file for each case keeps bytes from earlier cases out of the comparison.
        PrinterFile printer;
        PrinterDevice port;
        port.Open("lpt1", printer.dir.Path());
        FeedAndReset(port, c.lineFeeds);
        EXPECT_TRUE(port.IsOpen()) << "the caller's port stays open";
        port.Close();
        EXPECT_EQ(printer.Bytes(), "OLD\n" + c.bytes) << c.lineFeeds;
        // Sent in one write, as a hold sends them, the bytes are the same.
        EXPECT_EQ(FeedAndResetBytes(c.lineFeeds), c.bytes) << c.lineFeeds;
    }
}

TEST(FeedAndReset, DefaultIsSixLineFeeds) {
    PrinterFile printer;
    PrinterDevice port;
    port.Open("LPT1", printer.dir.Path());
    FeedAndReset(port);
    port.Close();
    EXPECT_EQ(printer.Bytes(), "OLD\n\n\n\n\n\n\n\x1B\x40"s);
    EXPECT_EQ(FeedAndResetBytes(), "\n\n\n\n\n\n\x1B\x40"s);
}

TEST(FeedAndReset, AClosedPortIsAPrinterError) {
    PrinterDevice port;
    EXPECT_THROW(FeedAndReset(port), PrinterError);
}

}  // namespace
}  // namespace pos
