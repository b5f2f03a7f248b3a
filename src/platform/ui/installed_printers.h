#pragma once

#include <string>
#include <vector>

namespace pos {

// Names of the printers installed on the machine (the CUPS queues), UTF-8.
std::vector<std::string> InstalledPrinterNames();

}  // namespace pos
