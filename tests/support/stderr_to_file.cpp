/*
 * Points descriptor 2 at a file with dup and dup2, and the destructor puts the saved copy back.
 * stdio is flushed at each switch and before each read, so buffered text lands on the intended
 * side.
 */
#include "support/stderr_to_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <system_error>

#include "support/station_folder_fixture.h"

namespace pos::test {

StderrToFile::StderrToFile(std::filesystem::path file) : file_(std::move(file)) {
    // Without this flush, text buffered before the switch would end up in the file.
    std::fflush(stderr);
    const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::system_error(errno, std::generic_category(), file_.string());
    saved_ = ::dup(STDERR_FILENO);
    const bool redirected = saved_ >= 0 && ::dup2(fd, STDERR_FILENO) >= 0;
    // errno is kept here because close may overwrite it before the throw.
    const int error = errno;
    ::close(fd);
    if (!redirected) {
        // On failure the duplicate is closed and stderr is left where it was.
        if (saved_ >= 0)
            ::close(saved_);
        throw std::system_error(error, std::generic_category(), "redirecting stderr");
    }
}

StderrToFile::~StderrToFile() {
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
}

std::string StderrToFile::Written() const {
    std::fflush(stderr);
    return ReadFileBytes(file_);
}

}  // namespace pos::test
