// pos-setup DIR [--demo] [--printer DEVICE] [--display DEVICE [--baud RATE]]:
// creates a new station folder (pos-setup --help).
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "device_access.h"
#include "setup_arguments.h"
#include "station_folder.h"

namespace fs = std::filesystem;

// Exits with 0 once the folder is made (device warnings do not change that), with 1 when creating
// the folder throws, and with 2 when the command line is refused.
int main(int argc, char** argv) {
    std::error_code ec;
    const fs::path cwd = fs::current_path(ec);
    // The program name is dropped, and a Help or Refuse result is acted on before anything on disk
    // is touched.
    const pos::tools::SetupArguments arguments =
        pos::tools::ParseSetupArguments(std::vector<std::string>(argv + 1, argv + argc), cwd);
    switch (arguments.action) {
        case pos::tools::SetupArguments::Action::Help:
            std::cout << pos::tools::SetupUsageText();
            return 0;
        case pos::tools::SetupArguments::Action::Refuse:
            std::cerr << "pos-setup: " << arguments.problem << "\n"
                      << "Try 'pos-setup --help' for more information.\n";
            return 2;
        case pos::tools::SetupArguments::Action::Create:
            break;
    }
    const pos::tools::StationFolderOptions& options = arguments.options;
    try {
        pos::tools::CreateStationFolder(arguments.dir, options);
    } catch (const std::exception& e) {
        std::cerr << "pos-setup: " << e.what() << "\n";
        return 1;
    }
    // These lines are printed before the device checks, so a warning that follows never means the
    // folder was not created.
    std::cout << "station folder created: " << arguments.dir.string() << "\n"
              << "start the station with: pos-station --folder " << arguments.dir.string() << "\n";
    // Whatever DeviceAccessWarning reports for the printer (group lp) or the display (group
    // dialout) goes to standard error as a warning. The exit status stays 0.
    const std::string user = pos::tools::CurrentUserName();
    if (!options.printer.empty()) {
        if (auto warning = pos::tools::DeviceAccessWarning(options.printer, "printer", "lp", user))
            std::cerr << "pos-setup: " << *warning << "\n";
    }
    if (!options.display.empty()) {
        if (auto warning = pos::tools::DeviceAccessWarning(options.display, "customer display",
                                                           "dialout", user))
            std::cerr << "pos-setup: " << *warning << "\n";
    }
    return 0;
}
