#include "sheets/csv_reader.h"

#include <algorithm>

#include "sheets/csv_parser.h"
#include "sheets/csv_text.h"
#include "sheets/line_breaks.h"
#include "sheets/sheet_builder.h"

namespace pos::sheets {
namespace {

// No goods or sales field comes near this; a broken file (a quote never
// closed) reaches it long before it takes much memory.
constexpr std::size_t kMaxFieldBytes = 1u << 20;
// A long line goes to the parser in pieces, so an oversized field is caught
// within this much of the limit.
constexpr std::size_t kPieceBytes = 64u << 10;

// The separator the first record uses outside quotes: tab if it has one,
// else comma (also for a single column). A quote opens a quoted field only
// at the start of a field, as the parser reads it.
char DetectSeparator(std::string_view text) {
    bool quoted = false;
    bool fieldStart = true;
    bool seen = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"') {
                if (i + 1 < text.size() && text[i + 1] == '"')
                    ++i;
                else
                    quoted = false;
            }
            continue;
        }
        if (c == '\t')
            return '\t';
        if (c == '\r' || c == '\n') {
            if (seen)
                break;
            continue;
        }
        seen = true;
        quoted = c == '"' && fieldStart;
        fieldStart = c == ',';
    }
    return ',';
}

}  // namespace

Sheet ReadCsv(std::string_view bytes, const SheetProgress& progress) {
    const CsvText decoded = DecodeCsvText(bytes);
    const std::string_view text = decoded.text;
    const double total = static_cast<double>(text.size());

    SheetBuilder builder(progress);
    CsvParser parser(DetectSeparator(text), kMaxFieldBytes, builder);
    std::size_t line = 1;
    for (std::size_t start = 0; start < text.size(); ++line) {
        const LineSpan span = LineFrom(text, start);
        // A record begins on the first line after the last one ended that
        // holds more than its line break.
        if (!builder.RowOpen() && span.contentEnd > start)
            builder.StartRow(line);
        for (std::size_t piece = start; piece < span.next;) {
            const std::size_t end = std::min(span.next, piece + kPieceBytes);
            parser.Feed(text.substr(piece, end - piece), static_cast<double>(end) / total);
            piece = end;
        }
        start = span.next;
    }
    parser.Finish();
    Sheet sheet = builder.Finish();
    if (sheet.rows.empty())
        throw SheetError("文件是空的，里面没有任何内容。");
    return sheet;
}

}  // namespace pos::sheets
