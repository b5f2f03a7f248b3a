/*
 * Finds physical line ends, counting CR LF as one break, and counts lines up to a byte offset.
 */
#include "sheets/line_breaks.h"

#include <algorithm>

namespace pos::sheets {

LineSpan LineFrom(std::string_view text, std::size_t start) {
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* p = std::find_if(begin + std::min(start, text.size()), end,
                                 [](char c) { return c == '\n' || c == '\r'; });
    const auto contentEnd = static_cast<std::size_t>(p - begin);
    if (p == end)
        return {contentEnd, contentEnd};
    // CR LF is one break: "a\r\nb" read from 0 gives {1, 3}.
    if (*p == '\r' && p + 1 != end && p[1] == '\n')
        return {contentEnd, contentEnd + 2};
    return {contentEnd, contentEnd + 1};
}

std::size_t LineAt(std::string_view text, std::size_t offset) {
    std::size_t line = 1;
    for (std::size_t start = 0;; ++line) {
        const LineSpan span = LineFrom(text, start);
        // An offset at or past the end, such as npos, falls to the last line, the one with no
        // break after it.
        if (offset < span.next || span.next == span.contentEnd)
            return line;
        start = span.next;
    }
}

}  // namespace pos::sheets
