#pragma once

#include <filesystem>
#include <string>

namespace pos {

class MessageBoxes;

// The folder whose setup.ini the station reads and writes: the program's own
// folder when it holds one (folders set up with their own copy of the program
// keep working), otherwise the station folder, where pos-setup puts it.
std::filesystem::path ChooseSettingsFolder(const std::filesystem::path& programDir,
                                           const std::filesystem::path& stationDir);

// True when dir holds a station: its sales or its goods database, in any
// letter case, as the station finds them.
bool HoldsStation(const std::filesystem::path& dir);

// The error a cashier or administrator sees when the station is told to start
// in dir but no station is there: what is missing and how to create one.
std::string NoStationFolderText(const std::filesystem::path& dir);

// Makes dir the current directory when it holds a station. Otherwise shows why
// in an error box and returns false, changing nothing.
bool EnterStationFolder(const std::filesystem::path& dir, MessageBoxes& boxes);

}  // namespace pos
