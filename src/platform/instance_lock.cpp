#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/failure_text.h"

namespace pos {
namespace {

// std::system_error would append the system's own words to the text; here they
// come last, as the detail line, after what to do.
class LockFileError : public std::system_error {
public:
    LockFileError(int error, const std::filesystem::path& lockFile, std::string_view failed)
        : std::system_error(error, std::generic_category()),
          text_("本程序用来防止重复运行的锁文件 " + lockFile.string() + std::string(failed) +
                FileFailureReason(error) + DetailLine(std::strerror(error))) {}
    const char* what() const noexcept override { return text_.c_str(); }

private:
    std::string text_;
};

}  // namespace

std::optional<InstanceLock> InstanceLock::TryAcquire(const std::filesystem::path& lockFile) {
    int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0 && errno == EACCES) {
        // Created by another user under a umask that left it read-only for us:
        // a read-only descriptor locks just as well.
        fd = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    }
    if (fd < 0) {
        throw LockFileError(errno, lockFile, " 打不开：");
    }
    InstanceLock lock(fd);
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        if (errno == EWOULDBLOCK) {
            return std::nullopt;
        }
        throw LockFileError(errno, lockFile, " 无法加锁：");
    }
    return lock;
}

InstanceLock::~InstanceLock() {
    Release();
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
    if (this != &other) {
        Release();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

void InstanceLock::Release() {
    // Unlocked explicitly: a forked child may share the open file, and closing
    // our descriptor alone would leave the lock with it.
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(std::exchange(fd_, -1));
    }
}

}  // namespace pos
