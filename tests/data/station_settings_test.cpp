/*
 * Checks how the text of setup.ini, written in GBK as SettingsFile writes it, becomes
 * StationSettings at each moment it is read. LoadStationSettings reads the file at start-up,
 * ReadDisplaySettings and ReadDeviceSettings read it again at login and change only their own
 * fields, and ReadKeepDays reads it at shut-down. The helper predicates turn the loaded text into
 * choices by exact comparison. The last test writes the file with WriteSetting and reads it back,
 * so the keys the console writes are the keys the loaders look for. Each test walks a table of
 * cases and names the failing case in its message.
 */
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <optional>
#include <string>

#include "common/gbk.h"
#include "data/station_settings.h"
#include "support/temp_dir.h"

namespace pos {
namespace {

// A station folder whose setup.ini holds the given text, in GBK as installed.
class SettingsFile {
public:
    // The text is converted to GBK and written in binary mode, so no line ending is changed. The
    // unnamed ofstream is closed at the end of this statement, so every byte is in the file before
    // Ini() opens it.
    explicit SettingsFile(const std::string& utf8Text) {
        std::ofstream(dir_ / "setup.ini", std::ios::binary) << ToGbk(utf8Text);
    }
    IniFile Ini() const { return IniFile(dir_ / "setup.ini"); }

private:
    test::TempDir dir_;
};

// One full file holding every section that start-up reads. The first load case expects each value
// copied from it, and the device test expects it to name no device.
const char* const kConsoleSample =
    "[Companyinfo]\nName=恒远超市\nAddress=解放路1号\nTelNum=0571-1234567\n"
    "[style]\ncodestyle=重量\n"
    "[PrinterSetup]\nPrinterStyle=32\nprintstyle=即时打印\nAutoCutPaper=是\n"
    "[ClientLED]\nPort=Com1\nBaud=9600\n"
    "[MoneyBox]\nUse=是\n[INALL]\nPay=否\n[Day]\ndays=30\n";

struct LoadCase {
    const char* name;
    const char* file;
    StationSettings expected;
};

// Builds the expected settings for one load case. Fields not set here keep StationSettings'
// defaults and are not compared by the load test.
StationSettings Expect(std::string mode, std::string width, std::string label, std::string name,
                       std::string address, std::string tel, bool cut, bool drawer,
                       bool mustCover) {
    StationSettings s;
    s.PrintMode = mode;
    s.PrinterWidth = width;
    s.ScaleLabelFormat = label;
    s.CompanyName = name;
    s.CompanyAddress = address;
    s.CompanyTel = tel;
    s.AutoCutPaper = cut;
    s.DrawerInUse = drawer;
    s.TenderMustCover = mustCover;
    return s;
}

// The cases show the rules. Section and key names match in any letter case. Text values are copied
// as they stand, so "即时" and "默认" stay unchanged. A flag turns on only for exactly 是: "Yes" and 使用
// leave it off. TenderMustCover stays true unless Pay is 是, including when Pay is 否, empty or
// absent.
TEST(StationSettings, StartUpTurnsValuesIntoSettings) {
    const LoadCase cases[] = {
        {"console sample", kConsoleSample,
         Expect("即时打印", "32", "重量", "恒远超市", "解放路1号", "0571-1234567", true, true,
                true)},
        {"only the shop name", "[Companyinfo]\nName=恒远超市\n",
         Expect("", "", "", "恒远超市", "", "", false, false, true)},
        {"no file content", "", Expect("", "", "", "", "", "", false, false, true)},
        {"key names in other letter cases",
         "[printersetup]\nautocutpaper=是\n[MONEYBOX]\nuse=是\n[inall]\nPAY=是\n",
         Expect("", "", "", "", "", "", true, true, false)},
        {"values other than the written ones",
         "[PrinterSetup]\nprintstyle=即时\nPrinterStyle=默认\nAutoCutPaper=Yes\n"
         "[MoneyBox]\nUse=使用\n[INALL]\nPay=否\n[style]\ncodestyle=价格\n",
         Expect("即时", "默认", "价格", "", "", "", false, false, true)},
        {"pay empty forbids paying short", "[INALL]\nPay=\n",
         Expect("", "", "", "", "", "", false, false, true)},
    };
    for (const LoadCase& c : cases) {
        SettingsFile file(c.file);
        StationSettings s = LoadStationSettings(file.Ini());
        const StationSettings& e = c.expected;
        EXPECT_EQ(s.PrintMode, e.PrintMode) << c.name;
        EXPECT_EQ(s.PrinterWidth, e.PrinterWidth) << c.name;
        EXPECT_EQ(s.ScaleLabelFormat, e.ScaleLabelFormat) << c.name;
        EXPECT_EQ(s.CompanyName, e.CompanyName) << c.name;
        EXPECT_EQ(s.CompanyAddress, e.CompanyAddress) << c.name;
        EXPECT_EQ(s.CompanyTel, e.CompanyTel) << c.name;
        EXPECT_EQ(s.AutoCutPaper, e.AutoCutPaper) << c.name;
        EXPECT_EQ(s.DrawerInUse, e.DrawerInUse) << c.name;
        EXPECT_EQ(s.TenderMustCover, e.TenderMustCover) << c.name;
        // Even the console sample, which has a [ClientLED] section, leaves the display off,
        // because start-up does not read that section.
        EXPECT_FALSE(s.DisplayInUse) << c.name << ": the display is read at login only";
    }
}

// The predicates compare exact text. A trailing space ("即时打印 ") and a leading zero ("032") both
// fail, and an empty or unknown label format is neither weight nor total price.
TEST(StationSettings, ConsumersTestValuesExactly) {
    struct Case {
        const char* mode;
        const char* width;
        const char* label;
        bool instantly, atSettlement, narrow, weight, totalPrice;
    } cases[] = {
        {"即时打印", "32", "重量", true, false, true, true, false},
        {"结算打印", "40", "总价", false, true, false, false, true},
        {"", "默认", "价格", false, false, false, false, false},
        {"即时打印 ", "032", "", false, false, false, false, false},
    };
    for (const Case& c : cases) {
        StationSettings s;
        s.PrintMode = c.mode;
        s.PrinterWidth = c.width;
        s.ScaleLabelFormat = c.label;
        EXPECT_EQ(PrintsInstantly(s), c.instantly) << c.mode;
        EXPECT_EQ(PrintsAtSettlement(s), c.atSettlement) << c.mode;
        EXPECT_EQ(UsesNarrowLayout(s), c.narrow) << c.width;
        EXPECT_EQ(LabelCarriesWeight(s), c.weight) << c.label;
        EXPECT_EQ(LabelCarriesTotalPrice(s), c.totalPrice) << c.label;
    }
}

// Port must be Com followed by a number of at least 1, and Baud must be a non-negative number. For
// example, Com4 gives port 4. Any other value, including 不使用, a missing key, Com0 or a Baud of
// -9600, turns the display off and leaves port and baud as they were. Lower-case section and key
// names are accepted.
TEST(StationSettings, LoginReadsTheCustomerDisplay) {
    struct Case {
        const char* file;
        bool inUse;
        int port, baud;  // 7 and 777 are the values before the login: left alone
    } cases[] = {
        {"[ClientLED]\nPort=Com4\nBaud=9600\n", true, 4, 9600},
        {"[clientled]\nport=Com1\nbaud=1200\n", true, 1, 1200},
        {"[ClientLED]\nPort=不使用\nBaud=garbage\n", false, 7, 777},
        {"[ClientLED]\nBaud=9600\n", false, 7, 777},
        {"[ClientLED]\nPort=Com\nBaud=9600\n", false, 7, 777},
        {"[ClientLED]\nPort=ComX\nBaud=9600\n", false, 7, 777},
        {"[ClientLED]\nPort=Com0\nBaud=9600\n", false, 7, 777},
        {"[ClientLED]\nPort=Com2\nBaud=\n", false, 7, 777},
        {"[ClientLED]\nPort=Com2\nBaud=abc\n", false, 7, 777},
        {"[ClientLED]\nPort=Com2\nBaud=-9600\n", false, 7, 777},
    };
    for (const Case& c : cases) {
        SettingsFile file(c.file);
        StationSettings s;
        // Set beforehand, so a reader that writes port or baud on a rejected file shows up as a
        // value other than 7 or 777.
        s.DisplayInUse = true;
        s.DisplayPort = 7;
        s.DisplayBaud = 777;
        ReadDisplaySettings(file.Ini(), s);
        EXPECT_EQ(s.DisplayInUse, c.inUse) << c.file;
        EXPECT_EQ(s.DisplayPort, c.port) << c.file;
        EXPECT_EQ(s.DisplayBaud, c.baud) << c.file;
    }
}

// The till's devices: the printer by name as the printer opens it, each
// display port's device as a path; absent, the defaults stand.
TEST(StationSettings, TheDevicesSectionNamesThePrinterAndEachDisplayPort) {
    // A relative device path is joined to this station folder: "serial/display" becomes
    // /srv/station/serial/display. The cases show that keys and values are trimmed of spaces, that
    // an empty LPT1 keeps the default "lpt1", and that only LPT1 and Com1 to Com4 in a [Devices]
    // section count. Com5, LPT2 and an LPT1 under another section are ignored.
    const std::filesystem::path station = "/srv/station";
    struct Case {
        const char* file;
        const char* printer;
        std::array<const char*, 4> ports;  // "" for the default device
    } cases[] = {
        {kConsoleSample, "lpt1", {"", "", "", ""}},
        {"[Devices]\nLPT1=/dev/usb/lp0\nCom1=/dev/ttyUSB0\nCom4=/dev/ttyACM0\n",
         "/dev/usb/lp0",
         {"/dev/ttyUSB0", "", "", "/dev/ttyACM0"}},
        {"[devices]\nlpt1 = /dev/usb/lp1 \ncom2=/dev/ttyUSB1\n",
         "/dev/usb/lp1",
         {"", "/dev/ttyUSB1", "", ""}},
        {"[Devices]\nLPT1=\nCom3=serial/display\n",
         "lpt1",
         {"", "", "/srv/station/serial/display", ""}},
        {"[Devices]\nCom5=/dev/ttyUSB5\nLPT2=/dev/usb/lp2\n[Other]\nLPT1=/dev/lp9\n",
         "lpt1",
         {"", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        SettingsFile file(c.file);
        StationSettings s = LoadStationSettings(file.Ini());
        EXPECT_EQ(PrinterName(s), c.printer);
        for (int port = 1; port <= 4; ++port)
            EXPECT_EQ(DisplayDeviceFromSettings(s, port, station),
                      std::filesystem::path(c.ports[static_cast<std::size_t>(port - 1)]))
                << "Com" << port;
        // Port 5 is outside the range and always gives the empty path, even when the file names a
        // Com5.
        EXPECT_EQ(DisplayDeviceFromSettings(s, 5, station), std::filesystem::path());
        // Read again at the login: a section removed since start-up is gone.
        SettingsFile empty("");
        // Reading the devices again from an empty file clears what start-up read: the printer
        // returns to "lpt1" and port 1 to its default device.
        ReadDeviceSettings(empty.Ini(), s);
        EXPECT_EQ(PrinterName(s), "lpt1");
        EXPECT_EQ(DisplayDeviceFromSettings(s, 1, station), std::filesystem::path());
    }
}

// A whole number, 0 included, is returned. An empty value, a missing section, text or a fraction
// such as 3.5 gives nullopt.
TEST(StationSettings, ShutDownReadsTheDaysToKeep) {
    struct Case {
        const char* file;
        std::optional<int> days;
    } cases[] = {
        {"[Day]\ndays=30\n", 30},
        {"[Day]\ndays=0\n", 0},
        {"[Day]\ndays=\n", std::nullopt},
        {"[Companyinfo]\nName=x\n", std::nullopt},
        {"[Day]\ndays=abc\n", std::nullopt},
        {"[Day]\ndays=3.5\n", std::nullopt},
    };
    for (const Case& c : cases) {
        SettingsFile file(c.file);
        EXPECT_EQ(ReadKeepDays(file.Ini()), c.days) << c.file;
    }
}

// The written value kTenderMayFallShort set to yes must come back as TenderMustCover false. The
// same ini object serves for writing and for the login and shut-down reads.
TEST(StationSettings, WhatTheConsoleWritesIsWhatStartUpReads) {
    test::TempDir dir;
    IniFile ini(dir / "setup.ini");
    WriteSetting(ini, setup_key::kPrintMode, kPrintAtSettlement);
    WriteSetting(ini, setup_key::kAutoCutPaper, kSettingYes);
    WriteSetting(ini, setup_key::kTenderMayFallShort, kSettingYes);
    WriteSetting(ini, setup_key::kDisplayPort, "Com3");
    WriteSetting(ini, setup_key::kDisplayBaud, "2400");
    WriteSetting(ini, setup_key::kKeepDays, "7");

    // Start-up instead reads a fresh IniFile from the path FindSettingsFile finds in the folder,
    // so the file must really be on disk.
    StationSettings s = LoadStationSettings(IniFile(FindSettingsFile(dir.Path())));
    ReadDisplaySettings(ini, s);
    EXPECT_TRUE(PrintsAtSettlement(s));
    EXPECT_TRUE(s.AutoCutPaper);
    EXPECT_FALSE(s.TenderMustCover);
    EXPECT_TRUE(s.DisplayInUse);
    EXPECT_EQ(s.DisplayPort, 3);
    EXPECT_EQ(s.DisplayBaud, 2400);
    EXPECT_EQ(ReadKeepDays(ini), 7);
}

}  // namespace
}  // namespace pos
