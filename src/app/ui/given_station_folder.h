#pragma once

#include <filesystem>

namespace pos {

class MessageBoxes;

// Enters the station folder given on the command line, before anything else
// runs. When it holds no station the reason is shown in an error box (and on
// standard error) and the result is false: the station is to end. On a screen
// nobody watches (the offscreen and minimal platforms) a box would wait for a
// click that never comes, so there the reason only goes to standard error.
bool EnterGivenStationFolder(const std::filesystem::path& dir, MessageBoxes& boxes);

}  // namespace pos
