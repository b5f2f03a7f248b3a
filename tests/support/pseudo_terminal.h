#pragma once

#include <termios.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "support/owned_fd.h"

namespace pos::test {

// A pseudo-terminal standing in for a serial port: the station writes to the
// slave device, the test reads what arrives on the master side.
class PseudoTerminal {
public:
    // Throws std::runtime_error when the system gives no pseudo-terminal.
    PseudoTerminal();

    const std::filesystem::path& SlavePath() const { return slave_; }

    // What arrives within the timeout, stopping early once `expected` bytes are in.
    std::string Read(std::size_t expected,
                     std::chrono::milliseconds timeout = std::chrono::milliseconds(2000));

    // The slave's settings as the station left them.
    termios SlaveSettings() const;

    void HangUp() { master_.Reset(); }

private:
    Fd master_;
    std::filesystem::path slave_;
};

}  // namespace pos::test
