#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pos {

// The start-up question when the station's printer cannot take receipts: the
// printer the name resolves to in workDir (see ResolvePrinterDevice) is missing,
// or this user may not write to it. Three lines ending in CR LF: the warning,
// what to do on this system, and whether to quit. nullopt when the printer is
// there and writable, so nothing is asked.
std::optional<std::string> NoPrinterQuestion(std::string_view printerName,
                                             const std::filesystem::path& workDir);

}  // namespace pos
