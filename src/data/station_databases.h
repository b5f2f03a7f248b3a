#pragma once

#include <filesystem>

#include "data/connection.h"

namespace pos::data {

// The two database files of a station: goods (J3001997.mdb) and sales (LXdata.mdb).
struct StationDatabases {
    Connection goods;
    Connection sales;
};

// Opens both from the station's connection strings, relative to workDir.
// Succeeds or fails as a whole: on failure both are closed, neither file is
// changed or created, and DatabaseError says which file, why, and what to do
// (for a damaged sales file: how to put back the copy kept at shut-down).
void OpenStationDatabases(StationDatabases& databases, const std::filesystem::path& workDir);

// Copies the sales database, consistent at this moment, to `destination`
// through SQLite's online backup: written beside it first, then renamed over,
// so an older copy is replaced only by a complete one. Throws DatabaseError.
void BackUpDatabase(Connection& database, const std::filesystem::path& destination);

}  // namespace pos::data
