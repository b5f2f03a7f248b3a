#pragma once

#include <filesystem>
#include <string>

namespace pos::sheets {

// A file written beside its target under a temporary name and renamed over it
// only once complete and on disk, so the target is either the old file or
// the whole new one. Dropped without Commit, the temporary file goes.
// Failures are SheetError naming the target and the reason.
class FileReplacement {
public:
    explicit FileReplacement(std::filesystem::path target);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    const std::filesystem::path& TemporaryPath() const { return temporary_; }

    // Writes all of `bytes` to the temporary file.
    void Write(std::string_view bytes);
    // Lets another writer (which opens files by name) fill the temporary file.
    void CloseForOtherWriter();
    // Syncs the temporary file and renames it over the target.
    void Commit();

    // The message for a failure with errno `error`, naming the target.
    [[noreturn]] void Fail(int error, const std::string& detail = {}) const;

private:
    std::filesystem::path target_;
    std::filesystem::path temporary_;
    int fd_ = -1;
    bool committed_ = false;
};

}  // namespace pos::sheets
