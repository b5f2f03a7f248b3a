#pragma once

#include <filesystem>

#include "data/connection.h"

namespace pos::data {

// The two database files of a station: goods (J3001997.mdb) and sales (LXdata.mdb).
struct StationDatabases {
    Connection goods;  // ADOConnection1
    Connection sales;  // ADOConnection2
};

// Opens both from the station's connection strings, relative to workDir.
// Succeeds or fails as a whole: on failure both are closed, neither file is
// changed or created, and DatabaseError says which file and why.
void OpenStationDatabases(StationDatabases& databases, const std::filesystem::path& workDir);

}  // namespace pos::data
