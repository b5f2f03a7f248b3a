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
    // A field longer than `maxField` bytes is a SheetError naming the line
    // its record begins on.
    CsvParser(char separator, std::size_t maxField, SheetBuilder& builder);
    ~CsvParser();
    CsvParser(const CsvParser&) = delete;
    CsvParser& operator=(const CsvParser&) = delete;

    // Parses more of the text. Rethrows whatever the builder threw. Checks the
    // field being read against the limit after each call: a long line comes
    // in pieces to keep memory within reach of the limit.
    void Feed(std::string_view text, double shareRead);
    // Ends the last record, also one with no line break after it. Throws
    // SheetError when a quoted field never closed.
    void Finish();

private:
    static void OnField(void* text, std::size_t size, void* self);
    static void OnRecord(int terminator, void* self);
    void Rethrow();
    [[noreturn]] void RefuseLongField() const;

    csv_parser parser_{};
    SheetBuilder& builder_;
    std::size_t maxField_;
    double shareRead_ = 0;
    // What the builder threw inside a callback: it may not unwind through libcsv.
    std::exception_ptr failure_;
};

}  // namespace pos::sheets
