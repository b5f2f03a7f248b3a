#pragma once

#include <filesystem>
#include <vector>

#include "sheets/csv_reader.h"
#include "sheets/csv_writer.h"
#include "sheets/sheet.h"
#include "sheets/xlsx_reader.h"
#include "sheets/xlsx_writer.h"

namespace pos::sheets {

// True for a name ending in ".xlsx", in any case.
bool IsXlsxFile(const std::filesystem::path& file);

// Reads the file by its ending: ".xlsx" as a workbook's first worksheet,
// anything else as CSV. A file that is missing, a folder, unreadable or over
// 512 MiB is a SheetError naming the path.
Sheet ReadSheetFile(const std::filesystem::path& file, const SheetProgress& progress = {});

// Writes by the ending: ".xlsx" gets every sheet; anything else is CSV of the
// first sheet only (a CSV file holds one sheet: for several, write one file
// each), or of no rows when there is none.
void WriteSheetFile(const std::filesystem::path& file, const std::vector<NamedSheet>& sheets);

}  // namespace pos::sheets
