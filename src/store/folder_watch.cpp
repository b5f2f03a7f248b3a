/*
 * Watches the parent folder of each given file with one non-blocking inotify descriptor and
 * reports whether any event named one of those files. The constructor maps each watch descriptor
 * to the set of file names under it. Drain reads every queued event without waiting and checks
 * each name against that map.
 */
#include "store/folder_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace pos::store {
namespace {

// Written in place, created, or moved in by a rename; a deletion alone leaves
// nothing to send.
constexpr std::uint32_t kEvents = IN_MODIFY | IN_CREATE | IN_MOVED_TO;

}  // namespace

FolderWatch::FolderWatch(const std::vector<std::filesystem::path>& files) {
    // Non-blocking so Drain can stop at EAGAIN; close-on-exec keeps the descriptor out of child
    // processes.
    fd_ = OwnedFd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (!fd_.IsOpen())
        throw std::system_error(errno, std::generic_category(), "inotify_init1");
    for (const auto& file : files) {
        const std::filesystem::path folder =
            file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
        const int watch = inotify_add_watch(fd_.Get(), folder.c_str(), kEvents);
        if (watch < 0)
            throw std::system_error(errno, std::generic_category(),
                                    "inotify_add_watch " + folder.string());
        // A folder that is already watched gives back the same descriptor, so files in one folder
        // share one entry here.
        namesByWatch_[watch].insert(file.filename().string());
    }
}

bool FolderWatch::Drain() {
    bool touched = false;
    alignas(inotify_event) char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd_.Get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // A read of 0, or any error other than EINTR, also ends the drain.
        if (n <= 0)
            return touched;  // EAGAIN: nothing more for now
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // Events vary in length: each is a header plus len bytes of name, padding included.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->mask & (IN_Q_OVERFLOW | IN_IGNORED)) {
                touched = true;  // events lost, or the folder went: look anyway
                continue;
            }
            const auto names = namesByWatch_.find(event->wd);
            // An event with no name is about the folder itself and counts only through the
            // overflow and ignored case above.
            if (event->len > 0 && names != namesByWatch_.end() &&
                names->second.count(event->name) > 0)
                touched = true;
        }
    }
}

}  // namespace pos::store
