// pos-setup DIR [--demo]: creates a new station folder.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <iostream>

#include "station_folder.h"

namespace fs = std::filesystem;

namespace {

// The station program built beside this tool, if there is one.
fs::path FindProgram() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return {};
    for (const fs::path& candidate :
         {self.parent_path() / "pos-station", self.parent_path().parent_path() / "pos-station"}) {
        if (fs::is_regular_file(candidate, ec))
            return candidate;
    }
    return {};
}

int Usage() {
    std::cerr
        << "usage: pos-setup DIR [--demo]\n"
           "  creates a station folder: setup.ini, J3001997.mdb, LXdata.mdb, lpt1, pos-station\n"
           "  --demo  adds a few hundred goods\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path dir;
    pos::tools::StationFolderOptions options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--demo") == 0) {
            options.demo = true;
        } else if (argv[i][0] == '-' || !dir.empty()) {
            return Usage();
        } else {
            dir = argv[i];
        }
    }
    if (dir.empty())
        return Usage();
    options.program = FindProgram();
    try {
        pos::tools::CreateStationFolder(dir, options);
    } catch (const std::exception& e) {
        std::cerr << "pos-setup: " << e.what() << "\n";
        return 1;
    }
    std::cout << "station folder created: " << dir.string() << "\n";
    if (options.program.empty()) {
        std::cout << "(pos-station is not built yet, so it was not copied)\n";
    }
    return 0;
}
