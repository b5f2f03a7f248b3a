#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

namespace pos {

std::optional<InstanceLock> InstanceLock::TryAcquire(const std::filesystem::path& lockFile) {
    int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0 && errno == EACCES) {
        // Created by another user under a umask that left it read-only for us:
        // a read-only descriptor locks just as well.
        fd = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    }
    if (fd < 0) {
        throw std::system_error(errno, std::generic_category(),
                                "无法打开单实例锁文件 " + lockFile.string());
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
        throw std::system_error(errno, std::generic_category(),
                                "无法锁定单实例锁文件 " + lockFile.string());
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
