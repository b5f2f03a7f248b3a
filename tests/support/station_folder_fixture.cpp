/*
 * Builds a station folder in a temporary directory with the setup tool. It opens the databases
 * lazily on first use and keeps them for the fixture's lifetime.
 */
#include "support/station_folder_fixture.h"

#include <fstream>
#include <iterator>

#include "station_folder.h"

namespace pos::test {

StationFolder::StationFolder(bool demo) {
    tools::StationFolderOptions options;
    options.demo = demo;
    tools::CreateStationFolder(dir_.Path(), options);
}

data::StationDatabases& StationFolder::Databases() {
    // databases_ is set only after opening succeeds, so a failed open leaves it empty and the next
    // call tries again. Later calls return the same databases.
    if (!databases_) {
        auto databases = std::make_unique<data::StationDatabases>();
        data::OpenStationDatabases(*databases, dir_.Path());
        databases_ = std::move(databases);
    }
    return *databases_;
}

std::string StationFolder::PrinterBytes() const {
    return ReadFileBytes(File("lpt1"));
}

std::string ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file in binary. A file that cannot be opened gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace pos::test
