/*
 * Builds warnings about devices the station writes to and finds the name of the running user for
 * them. DeviceAccessWarning tests existence first, then write access, and returns the first
 * problem with a usermod instruction.
 */
#include "device_access.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace pos::tools {

namespace fs = std::filesystem;

std::optional<std::string> DeviceAccessWarning(const fs::path& device, std::string_view what,
                                               std::string_view group, std::string_view user) {
    const std::string join = "To use it, the user running the station must be in group " +
                             std::string(group) + ": sudo usermod -aG " + std::string(group) + " " +
                             std::string(user) + ", then log in again.";
    // With ec, an error during the test counts as a missing device instead of throwing.
    std::error_code ec;
    // A link to a device that is not plugged in yet counts as missing.
    if (!fs::exists(device, ec)) {
        return "warning: the " + std::string(what) + " " + device.string() +
               " does not exist yet; the station uses it once it is connected. " + join;
    }
    // access tests write permission for this process's real user and groups; errno then holds the
    // reason.
    if (::access(device.c_str(), W_OK) != 0) {
        return "warning: " + std::string(user) + " may not write the " + std::string(what) + " " +
               device.string() + " (" + std::strerror(errno) + "). " + join;
    }
    return std::nullopt;
}

std::string CurrentUserName() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when no limit is known, and a 16384-byte buffer is used then.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr)
        return found->pw_name;
    // On a failed lookup the literal $USER goes into the message, which a shell expands when the
    // printed command is pasted.
    return "$USER";
}

}  // namespace pos::tools
