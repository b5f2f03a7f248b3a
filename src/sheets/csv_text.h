#pragma once

#include <string>
#include <string_view>

namespace pos::sheets {

// A CSV file's bytes as UTF-8 text: BOM dropped, GBK converted. Line breaks
// stay where they were, so line numbers in the text are the file's own.
struct CsvText {
    std::string converted;  // holds the text when it had to be converted
    std::string_view text;
};

// Throws SheetError when the bytes are no CSV text: empty, binary, a zip,
// UTF-16, or neither UTF-8 nor GBK.
CsvText DecodeCsvText(std::string_view bytes);

}  // namespace pos::sheets
