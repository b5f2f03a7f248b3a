#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pos::tools {

// A warning for a device the station will write to, or none when it is there
// and this user may write it. Never a reason to stop: a USB printer or display
// may be plugged in after the folder is set up. group is the group that
// usually owns such devices (lp for printers, dialout for serial ports); user
// is whoever will run the station.
std::optional<std::string> DeviceAccessWarning(const std::filesystem::path& device,
                                               std::string_view what, std::string_view group,
                                               std::string_view user);

// The name of the user running this program, for the warnings.
std::string CurrentUserName();

}  // namespace pos::tools
