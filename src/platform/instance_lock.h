#pragma once

#include <filesystem>
#include <optional>

namespace pos {

// Keeps a second copy of the station from running on the machine: an exclusive
// lock on a file, which the kernel drops when the holding process ends, however
// it ends.
class InstanceLock {
public:
    // nullopt when another holder has the lock. Throws std::system_error when the
    // lock file cannot be opened at all.
    static std::optional<InstanceLock> TryAcquire(
        const std::filesystem::path& lockFile = "/tmp/LXPosFF.lock");

    ~InstanceLock();
    InstanceLock(InstanceLock&& other) noexcept;
    InstanceLock& operator=(InstanceLock&& other) noexcept;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    bool Held() const { return fd_ >= 0; }
    // Releasing twice does nothing.
    void Release();

private:
    explicit InstanceLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace pos
