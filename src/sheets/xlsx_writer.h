#pragma once

#include <filesystem>
#include <vector>

#include "sheets/sheet.h"

namespace pos::sheets {

// One worksheet per NamedSheet, names made valid for Excel (at most 31
// characters, none of []:*?/\, unique). Text cells as strings, numbers as
// numeric cells holding the double of their text, in its shortest form. Excel
// and ReadXlsx give that double back, but its text may differ: "0.10" comes
// back "0.1". Read numbers back as doubles and round them (Money::FromDouble
// gives the amount written). Texts are inline strings: the file is written
// as it is made, with no table of every text to build first.
// Replaces the file whole or not at all, as WriteCsv does; a cell over Excel's
// 32,767 characters, or past its last row or column, is a SheetError.
void WriteXlsx(const std::filesystem::path& file, const std::vector<NamedSheet>& sheets);

}  // namespace pos::sheets
