#include "data/receipt_printer.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "data/station_settings.h"
#include "platform/receipt_layout.h"
#include "support/station_folder_fixture.h"
#include "support/temp_dir.h"

namespace pos {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

using test::ReadFileBytes;

const std::string kFeed = "\n\n\n\n\n\n\x1B\x40";
const std::string kKick = "\x1B\x70\x00\x3C\xFF"s;

// A station folder whose "lpt1" is a plain file that already holds a receipt.
struct PrinterFile {
    PrinterFile() { std::ofstream(dir / "lpt1", std::ios::binary) << "OLD\n"; }
    std::string Printed() const { return ReadFileBytes(dir / "lpt1").substr(4); }
    test::TempDir dir;
};

StationSettings Shop(const char* width, const char* mode, bool autoCut) {
    StationSettings s;
    s.PrinterWidth = width;
    s.PrintMode = mode;
    s.AutoCutPaper = autoCut;
    s.CompanyName = "恒远超市";
    s.CompanyAddress = "人民路88号";
    s.CompanyTel = "0571-88886666";
    return s;
}

std::string HeaderOf(const char* width) {
    return PrintHeader(width, "恒远超市", "人民路88号", "0571-88886666");
}

// What each of the printer's writes puts on the paper, in a burst of its own.
// The ticket's end is also sent as one string (a hold does so): the paper must
// get the same bytes either way.
TEST(ReceiptPrinter, EachWriteIsTheBytesOfItsSettings) {
    using Write = std::function<void(const ReceiptPrinter&, PrinterDevice&)>;
    const Write header = [](const ReceiptPrinter& p, PrinterDevice& port) { p.WriteHeader(port); };
    const Write feed = [](const ReceiptPrinter& p, PrinterDevice& port) { p.FeedAndReset(port); };
    const Write kick = [](const ReceiptPrinter& p, PrinterDevice& port) {
        p.WriteDrawerKick(port);
    };
    const Write end = [](const ReceiptPrinter& p, PrinterDevice& port) { p.WriteTicketEnd(port); };
    const struct {
        const char* name;
        StationSettings settings;
        Write write;
        std::string bytes;
        bool isTicketEnd = false;
    } cases[] = {
        {"NarrowHeader", Shop("32", "结算打印", false), header, HeaderOf("32")},
        {"WideHeader", Shop("40", "结算打印", false), header, HeaderOf("40")},
        {"UnknownWidthIsWide", Shop("默认", "结算打印", false), header, HeaderOf("40")},
        {"Feed", Shop("32", "结算打印", false), feed, kFeed},
        {"DrawerKickWithItsZeroByte", Shop("32", "结算打印", false), kick, kKick},
        {"EndInstantCut", Shop("32", "即时打印", true), end, kFeed + HeaderOf("32"), true},
        {"EndInstantNoCut", Shop("40", "即时打印", false), end, HeaderOf("40"), true},
        {"EndAtSettlementCut", Shop("32", "结算打印", true), end, kFeed, true},
        {"EndAtSettlementNoCut", Shop("40", "结算打印", false), end, "", true},
    };
    for (const auto& c : cases) {
        PrinterFile file;
        const ReceiptPrinter printer(c.settings, file.dir.Path());
        printer.Burst([&](PrinterDevice& port) { c.write(printer, port); });
        EXPECT_EQ(file.Printed(), c.bytes) << c.name;
        if (c.isTicketEnd) {
            EXPECT_EQ(printer.TicketEndBytes(), c.bytes) << c.name;
        }
    }
}

// The console and each login change the settings in place while the station
// runs: the next burst prints the new header on the device named now.
TEST(ReceiptPrinter, ReadsTheSettingsAsTheyAreAtEachBurst) {
    PrinterFile file;
    StationSettings settings = Shop("32", "即时打印", false);
    const ReceiptPrinter printer(settings, file.dir.Path());
    printer.Print(printer.Header());
    ASSERT_EQ(file.Printed(), HeaderOf("32"));

    std::ofstream(file.dir / "till-printer").flush();
    settings.PrinterDevice = "till-printer";
    settings.PrinterWidth = "40";
    settings.CompanyName = "新店";
    printer.Print(printer.Header());
    EXPECT_EQ(ReadFileBytes(file.dir / "till-printer"),
              PrintHeader("40", "新店", "人民路88号", "0571-88886666"));
    EXPECT_EQ(file.Printed(), HeaderOf("32")) << "the old device got nothing more";
}

// A printer switched off between sales: the burst fails before anything is
// written, and once it is back the next burst prints, as each burst opens the
// device afresh.
TEST(ReceiptPrinter, ABurstThatCannotOpenWritesNothingAndTheNextOneFindsThePrinterBack) {
    test::TempDir dir;
    // A print queue without a reader: the open fails at once.
    ASSERT_EQ(::mkfifo((dir / "lpt1").c_str(), 0600), 0);
    const StationSettings settings = Shop("32", "结算打印", false);
    const ReceiptPrinter printer(settings, dir.Path());
    bool wrote = false;
    EXPECT_THROW(printer.Burst([&](PrinterDevice&) { wrote = true; }), PrinterError);
    EXPECT_FALSE(wrote);
    EXPECT_THROW(printer.OpenDrawer(), PrinterError);

    fs::remove(dir / "lpt1");
    std::ofstream(dir / "lpt1").flush();
    printer.Print("A");
    EXPECT_EQ(ReadFileBytes(dir / "lpt1"), "A");
}

TEST(ReceiptPrinter, EachDrawerOpeningIsAppendedThroughItsOwnBurst) {
    PrinterFile file;
    StationSettings settings;
    settings.PrinterDevice = "LPT1";
    const ReceiptPrinter printer(settings, file.dir.Path());
    printer.OpenDrawer();
    printer.OpenDrawer();
    EXPECT_EQ(file.Printed(), kKick + kKick);
}

TEST(ReceiptPrinter, OpeningTheDrawerOnAMissingDeviceFailsAndCreatesNothing) {
    test::TempDir dir;
    // A link to a printer that is unplugged.
    fs::create_symlink(dir / "usb-lp0", dir / "lpt1");
    StationSettings settings;
    settings.PrinterDevice = "LPT1";
    EXPECT_THROW(ReceiptPrinter(settings, dir.Path()).OpenDrawer(), PrinterError);
    EXPECT_FALSE(fs::exists(dir / "usb-lp0"));

    if (!fs::exists("/dev/lp0")) {
        test::TempDir empty;
        EXPECT_THROW(ReceiptPrinter(settings, empty.Path()).OpenDrawer(), PrinterError);
        EXPECT_TRUE(fs::is_empty(empty.Path()));
    }
}

}  // namespace
}  // namespace pos
