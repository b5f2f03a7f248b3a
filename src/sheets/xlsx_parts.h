#pragma once

#include <string>
#include <vector>

#include "sheets/zip_archive.h"

namespace pos::sheets {

// Where a workbook keeps what ReadXlsx reads, as zip entry names.
struct XlsxWorksheet {
    std::string name;  // as the workbook's tab shows it
    std::string part;
};
struct XlsxParts {
    std::vector<XlsxWorksheet> worksheets;  // in the workbook's order, never empty
    std::string sharedStrings;              // empty when the workbook has none
};

// Follows the package's relationships: the office document, its <sheet>s
// that are worksheets (chart sheets left out), its shared strings. Without the
// workbook's relationships, the usual names xl/worksheets/sheet1.xml and
// xl/sharedStrings.xml. Throws SheetError when there is no workbook or no
// worksheet.
XlsxParts FindXlsxParts(const ZipArchive& archive);

// A relationship's target as a zip entry name: relative to `folder` (which
// ends in '/' or is empty) or, starting with '/', to the package root.
std::string ResolvePartName(const std::string& folder, const std::string& target);

}  // namespace pos::sheets
