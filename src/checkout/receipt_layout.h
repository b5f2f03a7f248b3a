#pragma once

#include <string>
#include <string_view>

namespace pos {

// Receipt texts as the printer receives them: GBK bytes, each line ending in a
// single line feed. Arguments are UTF-8.

std::string PrintHeader32(std::string_view companyName, std::string_view address,
                          std::string_view telephone);
std::string PrintHeader40(std::string_view companyName, std::string_view address,
                          std::string_view telephone);

// The header of the layout that printerWidth selects: "32" narrow, anything else wide.
std::string PrintHeader(std::string_view printerWidth, std::string_view companyName,
                        std::string_view address, std::string_view telephone);

}  // namespace pos
