#pragma once

#include <filesystem>
#include <vector>

#include "sheets/sheet.h"

namespace pos::sheets {

// UTF-8 with BOM, or GBK without one; CR LF line ends, a cell quoted only where it needs it (a
// comma, quote, tab, CR or LF inside, or a leading or trailing space); numbers
// as their text. Replaces the file whole or not at all: a failure throws
// SheetError naming the file and why, and leaves any old file as it was.
// Texts must be UTF-8 without NUL bytes, numbers plain decimals; anything else
// is the caller's fault (std::invalid_argument). In GBK, a text GBK cannot
// hold is a SheetError naming its line and character: never written as "?".
void WriteCsv(const std::filesystem::path& file, const std::vector<CellRow>& rows,
              CsvEncoding encoding = CsvEncoding::Utf8);

}  // namespace pos::sheets
