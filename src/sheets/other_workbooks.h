#pragma once

#include <string_view>

namespace pos::sheets {

// Refuses, with advice that works, the spreadsheet files the station cannot
// read whatever their name: an OpenDocument sheet (.ods) and an old Excel
// (.xls) or password-protected workbook. Anything else passes.
void RefuseWorkbooksOfOtherKinds(std::string_view bytes);

// Whether the bytes start as a zip holding an OpenDocument document.
bool IsOpenDocument(std::string_view bytes);

// The refusal of an OpenDocument sheet, for one found another way.
[[noreturn]] void RefuseOpenDocument();

}  // namespace pos::sheets
