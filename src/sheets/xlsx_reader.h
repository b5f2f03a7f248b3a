#pragma once

#include <string>
#include <string_view>

#include "sheets/sheet.h"

namespace pos::sheets {

// A worksheet of an .xlsx file's bytes: the one named `sheetName`, or the
// first when it is empty. Cells are placed by their column letters, gaps
// become "" cells; SheetRow::line is the row number. Values: shared and inline
// strings (rich text runs joined), formula results, TRUE/FALSE for booleans, a
// whole number as its digits (NumberCellText), other numbers as the file's own
// text (Excel may store 12.34 as "12.339999999999999": read amounts as numbers
// and round). Sheet::name and Sheet::sheetNames tell the worksheets. Throws
// SheetError for what is not an intact .xlsx, or has no such worksheet.
Sheet ReadXlsx(std::string_view bytes, const SheetProgress& progress = {},
               const std::string& sheetName = {});

}  // namespace pos::sheets
