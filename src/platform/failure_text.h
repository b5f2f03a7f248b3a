#pragma once

#include <string>
#include <string_view>

namespace pos {

// The system's or the engine's own words as the last line of a message: the
// cashier acts on the Chinese above it, a maintainer may need these.
// Nothing when there are none.
std::string DetailLine(std::string_view detail);

// A message the station has always shown, then on the next lines why: the
// message stays exactly as the shop knows it. Just the message without a reason.
std::string MessageWithReason(std::string_view message, std::string_view reason);

// What an errno means for a file the station reads or writes, and what to do
// about it; for the sentence after the name of the file.
std::string FileFailureReason(int error);

}  // namespace pos
