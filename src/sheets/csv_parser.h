#pragma once

#include <csv.h>

#include <cstddef>
#include <exception>
#include <string_view>

#include "sheets/sheet_builder.h"

namespace pos::sheets {

// libcsv's parser, owned, feeding the fields and records it finds into a
// SheetBuilder. Cells keep their spaces; quotes follow RFC 4180, and a quote
// inside an unquoted field (12" pizza) is kept as text.
class CsvParser {
public:
    CsvParser(char separator, SheetBuilder& builder);
    ~CsvParser();
    CsvParser(const CsvParser&) = delete;
    CsvParser& operator=(const CsvParser&) = delete;

    // Parses more of the text. Rethrows whatever the builder threw.
    void Feed(std::string_view text, double shareRead);
    // Ends the last record. Throws SheetError when a quoted field never closed.
    void Finish();

    // Bytes of the field being read, not yet a cell.
    std::size_t PendingFieldSize() const { return parser_.entry_pos; }

private:
    static void OnField(void* text, std::size_t size, void* self);
    static void OnRecord(int terminator, void* self);
    void Rethrow();

    csv_parser parser_{};
    SheetBuilder& builder_;
    double shareRead_ = 0;
    // What the builder threw inside a callback: it may not unwind through libcsv.
    std::exception_ptr failure_;
};

}  // namespace pos::sheets
