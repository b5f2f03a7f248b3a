#pragma once

#include <string_view>

#include "sheets/sheet.h"

namespace pos::sheets {

// The first worksheet of an .xlsx file's bytes. Cells are placed by their
// column letters, gaps become "" cells; SheetRow::line is the row number.
// Values as stored: shared and inline strings (rich text runs joined), formula
// results, TRUE/FALSE for booleans, numbers as the file's own text (Excel may
// store 12.34 as "12.339999999999999": read amounts as numbers and round).
// Throws SheetError for what is not an intact .xlsx.
Sheet ReadXlsx(std::string_view bytes, const SheetProgress& progress = {});

}  // namespace pos::sheets
