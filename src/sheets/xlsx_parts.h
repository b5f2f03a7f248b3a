#pragma once

#include <string>

#include "sheets/zip_archive.h"

namespace pos::sheets {

// Where a workbook keeps what ReadXlsx reads, as zip entry names.
struct XlsxParts {
    std::string worksheet;      // the first worksheet in the workbook's order
    std::string sharedStrings;  // empty when the workbook has none
};

// Follows the package's relationships: the office document, its first
// <sheet> that is a worksheet, its shared strings. Without the workbook's
// relationships, the usual names xl/worksheets/sheet1.xml and
// xl/sharedStrings.xml. Throws SheetError when there is no workbook or no
// worksheet.
XlsxParts FindXlsxParts(const ZipArchive& archive);

// A relationship's target as a zip entry name: relative to `folder` (which
// ends in '/' or is empty) or, starting with '/', to the package root.
std::string ResolvePartName(const std::string& folder, const std::string& target);

}  // namespace pos::sheets
