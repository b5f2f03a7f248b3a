#pragma once

#include <filesystem>
#include <string>

namespace pos::store {

// What to tell the shop when the store's connection string holds a password
// (password=…, or in a postgresql:// address) in a settings file that other
// users of this machine may read; empty when it does not, or when the file
// is readable by its owner only. In Chinese.
std::string ExposedPasswordWarning(const std::filesystem::path& settingsFile,
                                   const std::string& server);

}  // namespace pos::store
