#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "sheets/csv_reader.h"
#include "sheets/csv_writer.h"
#include "sheets/sheet.h"
#include "sheets/xlsx_reader.h"
#include "sheets/xlsx_writer.h"

namespace pos::sheets {

// True for a name ending in ".xlsx", in any case.
bool IsXlsxFile(const std::filesystem::path& file);

// Reads the file by its ending: ".xlsx" as a workbook's worksheet named
// `sheetName` (the first when empty), anything else as CSV, whose one sheet
// has no name. A file that is missing, a folder, unreadable or over 512 MiB is
// a SheetError naming the path.
Sheet ReadSheetFile(const std::filesystem::path& file, const SheetProgress& progress = {},
                    const std::string& sheetName = {});

// Writes by the ending: ".xlsx" gets every sheet; anything else is CSV in
// `encoding` of the first sheet only (a CSV file holds one sheet: for several,
// write one file each), or of no rows when there is none.
void WriteSheetFile(const std::filesystem::path& file, const std::vector<NamedSheet>& sheets,
                    CsvEncoding encoding = CsvEncoding::Utf8);

}  // namespace pos::sheets
