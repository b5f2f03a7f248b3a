#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace pos::tools {

// What a new station folder gets.
struct StationFolderOptions {
    bool demo = false;              // a few hundred goods to sell at once
    std::filesystem::path program;  // copied in as pos-station when not empty
    std::string shopName = "恒远超市";
};

// The default passwords of a new installation (the README tells them).
inline constexpr const char* kDefaultCashierPassword = "1111";
inline constexpr const char* kDefaultAdministratorPassword = "8888";

// The files a station folder holds.
std::vector<std::string> StationFolderFiles();

// Creates a station folder: setup.ini, the goods and sales databases with the
// rows a station needs, an empty "lpt1" that collects the printer's bytes, and
// the program. Refuses with std::runtime_error, touching nothing, when any of
// these files exists already. On a failure midway the files it made are removed.
void CreateStationFolder(const std::filesystem::path& dir, const StationFolderOptions& options);

}  // namespace pos::tools
