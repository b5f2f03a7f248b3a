#pragma once

#include <filesystem>
#include <string_view>

#include "platform/printer_device.h"

namespace pos {

// ESC p 0 60 255: a 120 ms pulse on drawer pin 2. Five bytes, the zero byte
// included.
std::string_view DrawerKickBytes();

// Advances the paper past the tear bar and resets the printer (ESC @). Each
// line feed is written and flushed on its own. Writes through a port the
// caller has opened; a PrinterError escapes.
void FeedAndReset(PrinterDevice& port, int lineFeeds = 6);

// Opens the drawer, which hangs on the receipt printer, through a channel of
// its own on the printer (a name as PrinterDevice::Open takes it, "LPT1" for the
// station folder's), opened and closed here; a PrinterError escapes.
void SendDrawerKick(std::string_view printerName, const std::filesystem::path& workDir);

}  // namespace pos
