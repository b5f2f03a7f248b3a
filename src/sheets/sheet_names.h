#pragma once

#include <string>
#include <vector>

namespace pos::sheets {

// Worksheet names Excel accepts, one for each name given, in order: at most
// 31 characters, none of []:*?/\, no apostrophe at either end, not empty
// ("Sheet1", "Sheet2", ...), and no two alike without regard to case (a later
// one gets " (2)"). Invalid UTF-8 bytes are dropped.
std::vector<std::string> ExcelSheetNames(const std::vector<std::string>& names);

}  // namespace pos::sheets
