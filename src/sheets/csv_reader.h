#pragma once

#include <string_view>

#include "sheets/sheet.h"

namespace pos::sheets {

// A CSV file's bytes as rows of UTF-8 cells. Comma or tab separated (whichever
// the first record uses outside quotes; tab when both), RFC 4180 quoting,
// CR LF, LF or CR line ends. UTF-8 (with or without BOM) or GBK. Cells are not
// trimmed. Throws SheetError for what is no readable CSV: empty, binary, a zip,
// UTF-16, text in no known encoding, a field over 1 MiB, a quote never closed.
Sheet ReadCsv(std::string_view bytes, const SheetProgress& progress = {});

}  // namespace pos::sheets
