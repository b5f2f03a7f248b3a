/*
 * Opens a pseudo-terminal master to act as a serial port and reads what the station writes to the
 * slave side. Read and SlaveSettings both depend on the master descriptor and slave path that the
 * constructor sets, so a failed construction throws instead of leaving a half-made terminal.
 */
#include "support/pseudo_terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace pos::test {

PseudoTerminal::PseudoTerminal() : master_(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC)) {
    // grantpt and unlockpt must both succeed before anyone can open the slave device, and any one
    // of the three failing throws.
    if (master_.Get() < 0 || ::grantpt(master_.Get()) != 0 || ::unlockpt(master_.Get()) != 0) {
        throw std::runtime_error("no pseudo-terminal");
    }
    const char* name = ::ptsname(master_.Get());
    if (name == nullptr) {
        throw std::runtime_error("no pseudo-terminal name");
    }
    slave_ = name;
    // Left in its default cooked settings (termios calls on the master would
    // change the slave's), so the test sees what the station itself sets.
}

std::string PseudoTerminal::Read(std::size_t expected, std::chrono::milliseconds timeout) {
    std::string received;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    // Polls and then reads in turns until `expected` bytes are in. A deadline, a poll error or a
    // read of zero or less ends early with what arrived, so expecting 10 with only 4 in by the
    // deadline returns those 4.
    while (received.size() < expected) {
        // The time left is taken again on each pass, so many short reads together never run past
        // the one deadline.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            break;
        }
        pollfd p{master_.Get(), POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            break;
        }
        char buffer[256];
        ssize_t n = ::read(master_.Get(), buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        received.append(buffer, static_cast<std::size_t>(n));
    }
    return received;
}

termios PseudoTerminal::SlaveSettings() const {
    // Opens the slave anew just for tcgetattr. Failures only mark the test failed through EXPECT,
    // and the settings then come back zeroed.
    Fd slave(::open(slave_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    termios settings{};
    EXPECT_GE(slave.Get(), 0);
    EXPECT_EQ(::tcgetattr(slave.Get(), &settings), 0);
    return settings;
}

}  // namespace pos::test
