#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <thread>

namespace pos::test {

// "lpt1" as a print queue whose reader takes the first bytes of a burst and
// goes away. The pipe holds less than the rest of the burst, so a later write
// fails with EPIPE whatever the timing. The reader gives up after ten seconds.
class VanishingQueue {
public:
    static constexpr std::size_t kTaken = 100;  // what the reader takes before it goes
    static constexpr std::size_t kPipeSize = 4096;

    // Replaces the file at lpt1 with the queue.
    explicit VanishingQueue(const std::filesystem::path& lpt1);
    ~VanishingQueue();
    VanishingQueue(const VanishingQueue&) = delete;
    VanishingQueue& operator=(const VanishingQueue&) = delete;

    // What the reader took, once it has gone.
    const std::string& Taken();
    // What the pipe holds (0 when it could not be made): a burst must be bigger.
    std::size_t PipeSize() const { return static_cast<std::size_t>(pipeSize_); }

private:
    void Read();
    void Join();

    int fd_ = -1;
    int pipeSize_ = 0;
    std::string taken_;
    std::thread reader_;
};

}  // namespace pos::test
