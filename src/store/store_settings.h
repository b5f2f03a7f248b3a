#pragma once

#include <optional>
#include <string>

#include "data/ini_file.h"

namespace pos::store {

// The store this till belongs to: the server's libpq connection string and the
// till's own short code, which keys its tickets on the server.
struct StoreSettings {
    std::string server;
    std::string till;
};

// What the [Store] section of setup.ini says.
struct StoreSetting {
    enum class Kind { None, Configured, Broken };
    Kind kind = Kind::None;
    StoreSettings settings;
    std::string problem;  // for Broken: what is wrong and how to mend it, in Chinese
};

// No section (or both entries empty) is None: the till runs as it always has.
StoreSetting ReadStoreSetting(const IniFile& ini);

// A till code: 1 to 8 ASCII letters, digits, '-' or '_'.
bool IsValidTillCode(const std::string& code);

}  // namespace pos::store
