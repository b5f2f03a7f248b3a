#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "station_folder.h"

namespace pos::tools {

// What pos-setup's command line asks for.
struct SetupArguments {
    enum class Action { Create, Help, Refuse };
    Action action = Action::Create;
    std::filesystem::path dir;     // Create: the new station folder
    StationFolderOptions options;  // Create: devices made absolute
    std::string problem;           // Refuse: what is wrong, one line
};

// Reads `pos-setup DIR [--demo] [--printer DEVICE] [--display DEVICE [--baud RATE]]`
// (arguments without the program name; "--option=VALUE" works too). A relative
// DEVICE is taken from cwd, since the station runs elsewhere.
SetupArguments ParseSetupArguments(const std::vector<std::string>& arguments,
                                   const std::filesystem::path& cwd);

// The text of `pos-setup --help`.
std::string SetupUsageText();

}  // namespace pos::tools
