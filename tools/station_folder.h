#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace pos::tools {

// What a new station folder gets.
struct StationFolderOptions {
    bool demo = false;  // a few hundred goods to sell at once
    // The receipt printer: "lpt1" becomes a link to it. Empty: "lpt1" is a
    // plain file that collects the bytes.
    std::filesystem::path printer;
    // The customer display's serial device, set up as port Com1 at baud.
    // Empty: no display.
    std::filesystem::path display;
    int baud = 9600;
    std::string shopName = "恒远超市";
};

// The default passwords of a new installation (the README tells them).
inline constexpr const char* kDefaultCashierPassword = "1111";
inline constexpr const char* kDefaultAdministratorPassword = "8888";

// The files a station folder holds.
std::vector<std::string> StationFolderFiles();

// Creates a station folder: setup.ini, the goods and sales databases with the
// rows a station needs, and "lpt1" (an empty file that collects the printer's
// bytes, or a link to the printer). The station program is not copied: it
// finds setup.ini in the folder it runs in. Refuses with std::runtime_error,
// touching nothing, when any of these files exists already. On a failure midway
// the files and folders it made are removed.
void CreateStationFolder(const std::filesystem::path& dir, const StationFolderOptions& options);

}  // namespace pos::tools
