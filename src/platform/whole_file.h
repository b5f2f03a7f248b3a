#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace pos {

// Who a file is to belong to, when not to whoever writes it.
struct FileOwner {
    uid_t uid = 0;
    gid_t gid = 0;
};

// Writes `content` to `target` whole or not at all: a new file beside it
// (never a link or file someone left there), with `mode` (and `owner`) set
// before it holds anything, synced, renamed over the target, and the folder
// synced so the rename survives a power cut. A link at `target` is replaced,
// not written through. Returns what went wrong, in Chinese; empty when done.
std::string WriteWholeFile(const std::filesystem::path& target, const std::string& content,
                           mode_t mode, const std::optional<FileOwner>& owner = std::nullopt);

}  // namespace pos
