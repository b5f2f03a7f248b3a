/*
 * Sets up a FIFO at the given path with a reader thread that takes at most kTaken bytes from it
 * and then closes its end. Taken and the destructor both join that thread, so the string Taken
 * returns no longer changes. The reader also stops after ten seconds even if fewer bytes arrived.
 */
#include "support/vanishing_queue.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace pos::test {

VanishingQueue::VanishingQueue(const std::filesystem::path& lpt1) {
    // Whatever is at lpt1 is removed first, because mkfifo fails when the path already exists.
    std::filesystem::remove(lpt1);
    if (::mkfifo(lpt1.c_str(), 0600) != 0) {
        ADD_FAILURE() << "mkfifo: " << std::strerror(errno);
        return;
    }
    // Non-blocking, so open returns without waiting for a writer; until one comes, reads return
    // nothing and the loop sleeps.
    fd_ = ::open(lpt1.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        ADD_FAILURE() << "open: " << std::strerror(errno);
        return;
    }
    pipeSize_ = ::fcntl(fd_, F_SETPIPE_SZ, static_cast<int>(kPipeSize));
    EXPECT_GT(pipeSize_, 0) << std::strerror(errno);
    reader_ = std::thread([this] { Read(); });
}

VanishingQueue::~VanishingQueue() {
    Join();
}

const std::string& VanishingQueue::Taken() {
    Join();
    return taken_;
}

void VanishingQueue::Read() {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    char buffer[kTaken];
    while (taken_.size() < kTaken && std::chrono::steady_clock::now() < giveUp) {
        // Asks only for the bytes still missing, so taken_ never grows past kTaken. For example,
        // with 60 taken, at most 40 more are read.
        const ssize_t n = ::read(fd_, buffer, kTaken - taken_.size());
        if (n > 0)
            taken_.append(buffer, static_cast<std::size_t>(n));
        else
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ::close(fd_);
}

void VanishingQueue::Join() {
    if (reader_.joinable())
        reader_.join();
}

}  // namespace pos::test
