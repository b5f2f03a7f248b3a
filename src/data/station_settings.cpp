/*
 * Turns the raw texts of setup.ini into a StationSettings. LoadStationSettings fills the start-up
 * fields and then calls ReadDeviceSettings, while the display port and baud and the days to keep
 * are each read by their own function at a later moment. Yes/no settings are compared exactly
 * against kSettingYes, so any other text, empty included, counts as no.
 */
#include "data/station_settings.h"

#include "common/gbk.h"
#include "common/number_text.h"

namespace pos {

StationSettings LoadStationSettings(const IniFile& ini) {
    StationSettings s;
    s.PrintMode = ReadSetting(ini, setup_key::kPrintMode);
    s.AutoCutPaper = ReadSetting(ini, setup_key::kAutoCutPaper) == kSettingYes;
    s.DrawerInUse = ReadSetting(ini, setup_key::kDrawerInUse) == kSettingYes;
    // Inverted: the file stores whether the tender may fall short, so any value other than
    // kSettingYes, empty included, leaves TenderMustCover true.
    s.TenderMustCover = ReadSetting(ini, setup_key::kTenderMayFallShort) != kSettingYes;
    s.PrinterWidth = ReadSetting(ini, setup_key::kPrinterWidth);
    s.CompanyName = ReadSetting(ini, setup_key::kCompanyName);
    s.CompanyAddress = ReadSetting(ini, setup_key::kCompanyAddress);
    s.CompanyTel = ReadSetting(ini, setup_key::kCompanyTel);
    s.ScaleLabelFormat = ReadSetting(ini, setup_key::kScaleLabelFormat);
    ReadDeviceSettings(ini, s);
    return s;
}

void ReadDeviceSettings(const IniFile& ini, StationSettings& settings) {
    settings.PrinterDevice = ReadSetting(ini, setup_key::kPrinterDevice);
    for (std::size_t i = 0; i < settings.DisplayDevices.size(); ++i) {
        settings.DisplayDevices[i] = ReadSetting(ini, setup_key::kDisplayDevices[i]);
    }
}

std::filesystem::path DisplayDeviceFromSettings(const StationSettings& s, int port,
                                                const std::filesystem::path& workDir) {
    // Port is 1-based, so port 1 reads DisplayDevices[0]; 0 or 5 give an empty path, the same as a
    // device the settings do not name.
    if (port < 1 || port > static_cast<int>(s.DisplayDevices.size()))
        return {};
    const std::string& named = s.DisplayDevices[static_cast<std::size_t>(port - 1)];
    if (named.empty())
        return {};
    std::filesystem::path path(named);
    // A relative name resolves under workDir; an absolute one is used as written.
    return path.is_absolute() ? path : workDir / path;
}

void ReadDisplaySettings(const IniFile& ini, StationSettings& settings) {
    std::string port = ReadSetting(ini, setup_key::kDisplayPort);
    // Cleared first so that every early return below leaves the display off, while DisplayPort and
    // DisplayBaud keep their previous values.
    settings.DisplayInUse = false;
    if (port == kPortNotUsed) {
        return;
    }
    // "Com3": the port number is the fourth character, counted in GBK bytes.
    std::string bytes = ToGbk(port);
    if (bytes.size() < 4 || bytes[3] < '1' || bytes[3] > '9') {
        return;
    }
    std::optional<int> baud = ParseInteger(ReadSetting(ini, setup_key::kDisplayBaud));
    if (!baud || *baud <= 0) {
        return;
    }
    settings.DisplayInUse = true;
    // The single digit becomes the port number: a fourth byte '3' gives port 3.
    settings.DisplayPort = bytes[3] - '0';
    settings.DisplayBaud = *baud;
}

std::optional<int> ReadKeepDays(const IniFile& ini) {
    return ParseInteger(ReadSetting(ini, setup_key::kKeepDays));
}

}  // namespace pos
