#include "platform/printer_sequences.h"

namespace pos {
namespace {

constexpr std::string_view kDrawerKick{"\x1B\x70\x00\x3C\xFF", 5};
constexpr std::string_view kLineFeed{"\n"};
constexpr std::string_view kReset{"\x1B\x40"};

}  // namespace

std::string_view DrawerKickBytes() {
    return kDrawerKick;
}

void FeedAndReset(PrinterDevice& port, int lineFeeds) {
    for (int i = 0; i < lineFeeds; ++i) {
        port.Write(kLineFeed);
        port.Flush();
    }
    port.Write(kReset);
    port.Flush();
}

void SendDrawerKick(std::string_view printerName, const std::filesystem::path& workDir) {
    PrinterDevice drawer;
    drawer.Open(printerName, workDir);
    drawer.Write(kDrawerKick);
    drawer.Flush();
    // Closed explicitly so a failing close is reported; after a failed write the
    // destructor closes it.
    drawer.Close();
}

}  // namespace pos
