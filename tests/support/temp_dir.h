#pragma once

#include <sys/types.h>

#include <filesystem>

namespace pos::test {

// A fresh directory under the system temp folder, removed with everything in it
// by the process that created it (a forked child leaving by exit() does not
// take its parent's folder with it).
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const {
        return path_ / name;
    }

private:
    std::filesystem::path path_;
    pid_t owner_;
};

}  // namespace pos::test
