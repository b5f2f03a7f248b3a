/*
 * Holds the printer command bytes and either returns or sends them. FeedAndResetBytes builds as
 * one string what FeedAndReset writes to an open port, one flushed write at a time.
 */
#include "platform/printer_sequences.h"

namespace pos {
namespace {

// The length is given explicitly because a view built from the literal alone would stop at the
// embedded zero byte.
constexpr std::string_view kDrawerKick{"\x1B\x70\x00\x3C\xFF", 5};
constexpr std::string_view kLineFeed{"\n"};
constexpr std::string_view kReset{"\x1B\x40"};

}  // namespace

std::string_view DrawerKickBytes() {
    return kDrawerKick;
}

// A zero or negative count gives the reset alone.
std::string FeedAndResetBytes(int lineFeeds) {
    std::string bytes;
    for (int i = 0; i < lineFeeds; ++i)
        bytes += kLineFeed;
    bytes += kReset;
    return bytes;
}

void FeedAndReset(PrinterDevice& port, int lineFeeds) {
    for (int i = 0; i < lineFeeds; ++i) {
        port.Write(kLineFeed);
        port.Flush();
    }
    port.Write(kReset);
    port.Flush();
}

}  // namespace pos
