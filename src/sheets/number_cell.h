#pragma once

#include <string>

namespace pos::sheets {

// The text of a number cell as a spreadsheet shows it in a General column.
// Writers store the same number in several ways ("100", "100.0",
// "6.90123456789E12"); a whole number is its integer digits, whatever way it
// was stored, up to 15 digits (a spreadsheet's precision). Any other value
// stays as the file has it.
std::string NumberCellText(std::string stored);

}  // namespace pos::sheets
