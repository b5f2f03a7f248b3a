#pragma once

#include <optional>
#include <string>

namespace pos {

// A barcode cell of a goods list as the scanner will read the barcode.
// Spreadsheets that took the column for numbers wrote "6954767412345.0" (a
// whole number with a ".0" tail: its digits are the barcode, and it becomes
// them) or "6.90123E+12" (scientific notation: the digits are lost, and the
// reason is returned). Any other text is left as it is.
std::optional<std::string> TakeBarcodeText(std::string& barcode);

}  // namespace pos
