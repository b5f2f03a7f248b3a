#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "platform/owned_fd.h"

namespace pos {

// Who a file is to belong to, when not to whoever writes it.
struct FileOwner {
    uid_t uid = 0;
    gid_t gid = 0;
};

// What a new file is given before it holds a byte, so that its content is
// never open to more readers than the finished file is.
struct NewFileRights {
    // Unset: the modes any new file gets (0666 less the umask).
    std::optional<mode_t> mode{};
    // Unset: whoever writes it.
    std::optional<FileOwner> owner{};
    // Where the owner may not be changed (only root may give a file away),
    // keep the writer's own instead of failing.
    bool keepOwnerIfRefused = false;
};

// The step of a replacement that failed; each caller words its own message.
enum class ReplacementStep {
    CreateTemporary,  // the file beside the target; File() is the folder
    SetMode,
    SetOwner,
    Write,
    Sync,
    Close,
    Replace,     // the rename; File() is the target
    SyncFolder,  // the target is replaced, but the rename may not survive a power cut
};

class FileReplacementError : public std::system_error {
public:
    FileReplacementError(ReplacementStep step, int error, std::filesystem::path file);
    ReplacementStep Step() const { return step_; }
    // The file the step worked on: the folder, the temporary file or the target.
    const std::filesystem::path& File() const { return file_; }

private:
    ReplacementStep step_;
    std::filesystem::path file_;
};

// How far a committed replacement is kept.
enum class Durability {
    // File and folder synced: what the shop keeps survives a power cut.
    SurvivesPowerCut,
    // Whole to every reader, not synced: a heartbeat rewritten every few
    // seconds, which must not wake the disk each time.
    ReadersOnly,
};

// A new content for `target`, written beside it and renamed over it only
// once complete and on disk, so the target is either the old file or the
// whole new one. The file beside it is always made new: a link or a file
// someone left under its name is never followed or reused, and a link at the
// target is replaced, not written through. Dropped without Commit, the
// temporary file goes. Every failure is a FileReplacementError.
class FileReplacement {
public:
    explicit FileReplacement(std::filesystem::path target, const NewFileRights& rights = {});
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    const std::filesystem::path& Target() const { return target_; }
    const std::filesystem::path& TemporaryPath() const { return temporary_.path; }

    // Appends all of `bytes`.
    void Write(std::string_view bytes);
    // Syncs the file, renames it over the target and syncs the folder; with
    // ReadersOnly, only renames it.
    void Commit(Durability durability = Durability::SurvivesPowerCut);

private:
    // Unlinked when it goes, unless it became the target.
    struct Temporary {
        std::filesystem::path path;
        Temporary() = default;
        Temporary(const Temporary&) = delete;
        Temporary& operator=(const Temporary&) = delete;
        ~Temporary();
    };

    [[noreturn]] void Fail(ReplacementStep step, const std::filesystem::path& file) const;

    std::filesystem::path target_;
    std::filesystem::path folder_;
    Temporary temporary_;  // before fd_: the file is closed before it is unlinked
    OwnedFd fd_;
};

// A FileReplacement of one write: `content` as `target`, whole or not at all.
void ReplaceWholeFile(const std::filesystem::path& target, std::string_view content,
                      const NewFileRights& rights = {},
                      Durability durability = Durability::SurvivesPowerCut);

}  // namespace pos
