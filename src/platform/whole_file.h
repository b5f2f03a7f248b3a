#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/file_replacement.h"

namespace pos {

// Writes `content` to `target` whole or not at all, as a FileReplacement with
// `mode` (and `owner`) set before it holds anything. Returns what went wrong,
// in Chinese; empty when done.
std::string WriteWholeFile(const std::filesystem::path& target, const std::string& content,
                           mode_t mode, const std::optional<FileOwner>& owner = std::nullopt);

}  // namespace pos
