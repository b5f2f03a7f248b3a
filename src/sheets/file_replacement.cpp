/*
 * Writes a file under a hidden temporary name in the target's folder and renames it over the
 * target once synced. The constructor creates the temporary file. Write fills it, or
 * CloseForOtherWriter leaves it to a writer that opens it by name. Commit syncs and renames it,
 * and the destructor deletes it unless the rename was done.
 */
#include "sheets/file_replacement.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "platform/failure_text.h"
#include "sheets/sheet.h"

namespace pos::sheets {
namespace {

std::string RandomSuffix() {
    static thread_local std::mt19937_64 random(std::random_device{}());
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string suffix;
    for (int i = 0; i < 8; ++i)
        suffix += kDigits[random() % 36];
    return suffix;
}

// Opened by name (and not by mkstemp) so the new file gets the modes the
// umask gives any file, not mkstemp's owner-only ones.
int CreateBeside(const std::filesystem::path& target, std::filesystem::path& temporary) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = target.parent_path() /
                    ("." + target.filename().string() + "." + RandomSuffix() + ".tmp");
        // O_EXCL never opens a file that already exists; only a name collision (EEXIST) tries a
        // new name, and any other failure returns at once with errno set.
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

std::string ReasonFor(int error) {
    if (error == EFBIG)
        return "文件超过了这个磁盘（或它的文件系统）允许的大小。请换一个磁盘保存。";
    return FileFailureReason(error);
}

int SyncAndClose(int fd) {
    int error = 0;
    if (::fsync(fd) != 0)
        error = errno;
    // close runs even when fsync failed, and the first failure's errno is the one reported.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    return error;
}

}  // namespace

FileReplacement::FileReplacement(std::filesystem::path target) : target_(std::move(target)) {
    if (target_.filename().empty())
        Fail(EISDIR);
    fd_ = CreateBeside(target_, temporary_);
    if (fd_ < 0) {
        // errno is kept first; the path is cleared so the destructor cannot delete a file of that
        // name that this object did not create.
        const int error = errno;
        temporary_.clear();
        Fail(error);
    }
}

FileReplacement::~FileReplacement() {
    if (fd_ >= 0)
        ::close(fd_);
    if (!committed_ && !temporary_.empty())
        ::unlink(temporary_.c_str());
}

void FileReplacement::Fail(int error, const std::string& detail) const {
    throw SheetError(
        MessageWithReason("无法保存文件“" + target_.string() + "”。", ReasonFor(error)) +
        DetailLine(detail));
}

void FileReplacement::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Fail(errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void FileReplacement::CloseForOtherWriter() {
    const int fd = fd_;
    // fd_ is reset before closing, so the destructor never retries a failed close; the temporary
    // file stays for Commit.
    fd_ = -1;
    if (::close(fd) != 0)
        Fail(errno);
}

void FileReplacement::Commit() {
    int fd = fd_;
    fd_ = -1;
    if (fd < 0) {
        // After CloseForOtherWriter the file is reopened only to sync what the other writer wrote.
        fd = ::open(temporary_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            Fail(errno);
    }
    if (const int error = SyncAndClose(fd); error != 0)
        Fail(error);
    if (::rename(temporary_.c_str(), target_.c_str()) != 0)
        Fail(errno);
    // Set only after the rename, so a failure before it leaves the destructor to delete the
    // temporary file.
    committed_ = true;
    // The rename itself survives a power cut once the folder is synced too.
    const std::filesystem::path folder =
        target_.parent_path().empty() ? std::filesystem::path(".") : target_.parent_path();
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

}  // namespace pos::sheets
