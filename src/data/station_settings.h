#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "data/ini_file.h"

namespace pos {

// Where each setting lives in setup.ini. Names are matched without regard to case.
namespace setup_key {
struct Key {
    std::string_view section;
    std::string_view name;
};
inline constexpr Key kCompanyName{"Companyinfo", "Name"};
inline constexpr Key kCompanyAddress{"Companyinfo", "Address"};
inline constexpr Key kCompanyTel{"Companyinfo", "TelNum"};
inline constexpr Key kScaleLabelFormat{"style", "codestyle"};
inline constexpr Key kPrinterWidth{"PrinterSetup", "PrinterStyle"};
inline constexpr Key kPrintMode{"PrinterSetup", "printstyle"};
inline constexpr Key kAutoCutPaper{"PrinterSetup", "AutoCutPaper"};
inline constexpr Key kDisplayPort{"ClientLED", "Port"};
inline constexpr Key kDisplayBaud{"ClientLED", "Baud"};
inline constexpr Key kDrawerInUse{"MoneyBox", "Use"};
inline constexpr Key kTenderMayFallShort{"INALL", "Pay"};
inline constexpr Key kKeepDays{"Day", "days"};
// The devices of this till, optional: the printer (receipts and drawer) and the
// serial port of each customer-display port. Absent means the defaults.
inline constexpr Key kPrinterDevice{"Devices", "LPT1"};
inline constexpr Key kDisplayDevices[] = {
    {"Devices", "Com1"}, {"Devices", "Com2"}, {"Devices", "Com3"}, {"Devices", "Com4"}};
// The store server this till sends its sales to and takes its goods from,
// optional: a libpq connection string and the till's short code.
inline constexpr Key kStoreServer{"Store", "Server"};
inline constexpr Key kStoreTill{"Store", "Till"};
}  // namespace setup_key

// Values the station writes and tests for; compared exactly.
inline constexpr std::string_view kSettingYes = "是";
inline constexpr std::string_view kSettingNo = "否";
inline constexpr std::string_view kPortNotUsed = "不使用";
inline constexpr std::string_view kPrintInstantly = "即时打印";
inline constexpr std::string_view kPrintAtSettlement = "结算打印";
inline constexpr std::string_view kNarrowPrinter = "32";
inline constexpr std::string_view kLabelCarriesWeight = "重量";
inline constexpr std::string_view kLabelCarriesTotalPrice = "总价";

inline std::string ReadSetting(const IniFile& ini, setup_key::Key key) {
    return ini.ReadString(key.section, key.name);
}
inline void WriteSetting(IniFile& ini, setup_key::Key key, std::string_view value) {
    ini.WriteString(key.section, key.name, value);
}

// The settings the station holds in memory. Texts are the raw values of the file.
struct StationSettings {
    std::string PrintMode;
    std::string PrinterWidth;
    std::string ScaleLabelFormat;
    std::string CompanyName;
    std::string CompanyAddress;
    std::string CompanyTel;
    bool AutoCutPaper = false;
    bool DrawerInUse = false;
    bool TenderMustCover = true;
    bool DisplayInUse = false;
    int DisplayPort = 0;
    int DisplayBaud = 0;
    // From the devices section; empty for the default device.
    std::string PrinterDevice;
    std::array<std::string, 4> DisplayDevices;
};

// The start-up reading: everything but the customer display and the days to keep.
StationSettings LoadStationSettings(const IniFile& ini);

// The devices section, read at start-up and again at each cashier login.
void ReadDeviceSettings(const IniFile& ini, StationSettings& settings);

// What the printer and the drawer are opened on: the device the settings name,
// otherwise "lpt1" (the entry of that name in the station folder, else /dev/lp0).
inline std::string_view PrinterName(const StationSettings& s) {
    return s.PrinterDevice.empty() ? std::string_view("lpt1") : std::string_view(s.PrinterDevice);
}

// The serial device of customer-display port n (1 to 4): the one the settings
// name, relative to workDir when not absolute; otherwise empty, for the default.
std::filesystem::path DisplayDeviceFromSettings(const StationSettings& s, int port,
                                                const std::filesystem::path& workDir);

// The customer display, read at each cashier login. A port other than the ones
// the console writes, or a missing or unusable baud rate, leaves the display off
// rather than failing the login; DisplayPort and DisplayBaud change only when
// the display is in use.
void ReadDisplaySettings(const IniFile& ini, StationSettings& settings);

// Days of sales to keep, read at shut-down. nullopt when the value is not a whole
// number (empty and absent included): then nothing is purged.
std::optional<int> ReadKeepDays(const IniFile& ini);

inline bool UsesNarrowLayout(const StationSettings& s) {
    return s.PrinterWidth == kNarrowPrinter;
}
inline bool PrintsInstantly(const StationSettings& s) {
    return s.PrintMode == kPrintInstantly;
}
inline bool PrintsAtSettlement(const StationSettings& s) {
    return s.PrintMode == kPrintAtSettlement;
}
inline bool LabelCarriesWeight(const StationSettings& s) {
    return s.ScaleLabelFormat == kLabelCarriesWeight;
}
inline bool LabelCarriesTotalPrice(const StationSettings& s) {
    return s.ScaleLabelFormat == kLabelCarriesTotalPrice;
}

}  // namespace pos
