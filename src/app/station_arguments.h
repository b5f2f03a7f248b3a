#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pos {

// What the station's command line asks for.
struct StationArguments {
    enum class Action { Run, Help, Refuse };
    Action action = Action::Run;
    // Run: the station folder to change to first; none means the current directory.
    std::optional<std::string> folder;
    // Refuse: what is wrong with the command line, one line.
    std::string problem;
};

// Reads `pos-station [--folder DIR | --folder=DIR] [--help]` (arguments without
// the program name). A leading "~" or "~/" in DIR is expanded from home, since a
// desktop entry starts the program without a shell to do it.
StationArguments ParseStationArguments(const std::vector<std::string>& arguments,
                                       std::string_view home);

// "~" or "~/..." with home put in front; any other path as it is. An empty home
// leaves the path as it is, so the error names what was given.
std::string ExpandHome(std::string_view path, std::string_view home);

// The text of `pos-station --help`.
std::string StationUsageText();

// The program's own command line, with home taken from $HOME.
StationArguments ParseStationCommandLine(int argc, const char* const* argv);

// For Help: prints the usage to stdout and returns 0. For Refuse: prints the
// problem and a hint to --help to stderr and returns 2.
int ReportStationArguments(const StationArguments& arguments);

}  // namespace pos
