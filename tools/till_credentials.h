#pragma once

#include <filesystem>
#include <string>

#include "store/till_logins.h"

namespace pos::tools {

// Puts a till's login into its station folder: the password in a file of its
// own (store.pgpass, mode 0600, owned by the folder's owner), and [Store]
// Server= (naming that file, holding no password) and Till= in setup.ini.
// Returns what went wrong, in Chinese; empty when done. Refuses a folder that
// belongs to another user unless run as root.
std::string WriteTillCredentials(const std::filesystem::path& folder, const store::TillLogin& login,
                                 const std::string& code);

}  // namespace pos::tools
