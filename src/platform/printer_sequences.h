#pragma once

#include <string>
#include <string_view>

#include "platform/printer_device.h"

namespace pos {

// The printer commands the station sends, defined here once; the station's
// receipt printer (data/receipt_printer.h) is what sends them.

// ESC p 0 60 255: a 120 ms pulse on drawer pin 2. Five bytes, the zero byte
// included.
std::string_view DrawerKickBytes();

// Line feeds that carry the paper past the tear bar, then ESC @, which resets
// the printer.
std::string FeedAndResetBytes(int lineFeeds = 6);

// The same bytes through a port the caller has opened, each line feed written
// and flushed on its own; a PrinterError escapes.
void FeedAndReset(PrinterDevice& port, int lineFeeds = 6);

}  // namespace pos
