/*
 * Parses the station's command line into a Run, Help or Refuse result, and prints the help or the
 * problem. Each argument must be the help switch or a --folder form. Anything else refuses at
 * once, and the folder text goes through ExpandHome before it is stored.
 */
#include "app/station_arguments.h"

#include <cstdlib>
#include <iostream>

namespace pos {
namespace {

constexpr std::string_view kFolderOption = "--folder";

StationArguments Refusal(std::string problem) {
    StationArguments refused;
    refused.action = StationArguments::Action::Refuse;
    refused.problem = std::move(problem);
    return refused;
}

}  // namespace

// With home /home/a/, "~" gives /home/a/ unchanged, while "~/pos" drops the trailing slash of home
// before appending "/pos", giving /home/a/pos.
std::string ExpandHome(std::string_view path, std::string_view home) {
    if (home.empty() || path.empty() || path[0] != '~')
        return std::string(path);
    if (path.size() == 1)
        return std::string(home);
    if (path[1] != '/')
        return std::string(path);  // "~user" is another user's home: not ours to guess
    std::string expanded(home);
    if (expanded.back() == '/')
        expanded.pop_back();
    expanded += path.substr(1);
    return expanded;
}

StationArguments ParseStationArguments(const std::vector<std::string>& arguments,
                                       std::string_view home) {
    StationArguments parsed;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        std::optional<std::string> folder;
        // Help does not stop the scan, so a bad argument after it still refuses; Help is reported
        // only when the whole line is valid.
        if (argument == "--help" || argument == "-h") {
            parsed.action = StationArguments::Action::Help;
            continue;
        }
        if (argument == kFolderOption) {
            // A trailing --folder with nothing after it refuses. Otherwise the next argument is
            // taken whole, even if it starts with '-'.
            if (i + 1 == arguments.size())
                return Refusal("--folder needs a folder: --folder DIR");
            folder = arguments[++i];
        } else if (argument.starts_with(std::string(kFolderOption) + "=")) {
            folder = argument.substr(kFolderOption.size() + 1);
        } else if (argument.starts_with("-")) {
            return Refusal("unknown option " + argument);
        } else {
            return Refusal("unexpected argument " + argument +
                           " (the station folder is given with --folder DIR)");
        }
        // Every branch that reaches here has set folder. An empty value, as in "--folder=",
        // refuses.
        if (folder->empty())
            return Refusal("--folder needs a folder: --folder DIR");
        // A second --folder refuses rather than overriding the first.
        if (parsed.folder)
            return Refusal("--folder is given twice");
        parsed.folder = ExpandHome(*folder, home);
    }
    return parsed;
}

std::string StationUsageText() {
    return "usage: pos-station [--folder DIR]\n"
           "  Starts the cashier station in a station folder: the folder that holds\n"
           "  J3001997.mdb, LXdata.mdb, lpt1 and setup.ini (pos-setup DIR creates one).\n"
           "  setup.ini is read from the program's own folder when there is one there,\n"
           "  otherwise from the station folder.\n"
           "  --folder DIR  the station folder (a leading ~ is your home folder);\n"
           "                without it, the current directory\n"
           "  --help        this text\n"
           "  One station runs on a machine at a time (the lock /tmp/LXPosFF.lock);\n"
           "  POS_INSTANCE_LOCK=FILE names another lock, for a second till on the\n"
           "  same machine.\n";
}

StationArguments ParseStationCommandLine(int argc, const char* const* argv) {
    const char* home = std::getenv("HOME");
    // argv[0] is skipped. An unset HOME becomes an empty home, which leaves a leading ~
    // unexpanded.
    return ParseStationArguments(std::vector<std::string>(argv + 1, argv + argc),
                                 home != nullptr ? home : "");
}

int ReportStationArguments(const StationArguments& arguments) {
    if (arguments.action == StationArguments::Action::Help) {
        std::cout << StationUsageText();
        return 0;
    }
    // Any action but Help, Run included, prints the problem and returns 2.
    std::cerr << "pos-station: " << arguments.problem << "\n"
              << "Try 'pos-station --help' for more information.\n";
    return 2;
}

}  // namespace pos
