#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/owned_fd.h"

namespace pos::store {

// Tells when a few files were written, created or moved into place, without
// waking for anything else in their folders (the sync's own status and log
// live beside them). Watches the folders, so a file replaced by another one
// (a copy put back) is seen as well as one written in place.
class FolderWatch {
public:
    // Throws std::system_error when the kernel refuses the watch.
    explicit FolderWatch(const std::vector<std::filesystem::path>& files);
    // Readable (for poll) when something happened in a watched folder.
    int Descriptor() const { return fd_.Get(); }

    // Reads what happened so far without waiting. True when one of the files
    // was touched, or the kernel dropped events and it may have been.
    bool Drain();

private:
    OwnedFd fd_;
    std::map<int, std::set<std::string>> namesByWatch_;
};

}  // namespace pos::store
