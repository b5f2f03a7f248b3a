#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "data/station_databases.h"
#include "support/temp_dir.h"

namespace pos::test {

// A fresh station folder in a temporary directory, made the way pos-setup
// makes one: real setup.ini, real database files, a plain "lpt1" file.
class StationFolder {
public:
    explicit StationFolder(bool demo = false);

    const std::filesystem::path& Dir() const { return dir_.Path(); }
    std::filesystem::path File(const std::string& name) const { return dir_.Path() / name; }

    // Both databases, opened on first use as the station opens them.
    data::StationDatabases& Databases();
    data::Connection& Goods() { return Databases().goods; }
    data::Connection& Sales() { return Databases().sales; }

    // Bytes collected by the "lpt1" file so far.
    std::string PrinterBytes() const;

private:
    TempDir dir_;
    std::unique_ptr<data::StationDatabases> databases_;
};

std::string ReadFileBytes(const std::filesystem::path& path);

}  // namespace pos::test
