#pragma once

#include <cstddef>
#include <string_view>

namespace pos::sheets {

// A physical line of text: where its content ends and the next line begins.
// CR LF, LF and a lone CR each end one line; the last line may have no end.
struct LineSpan {
    std::size_t contentEnd;
    std::size_t next;
};
LineSpan LineFrom(std::string_view text, std::size_t start);

// The 1-based physical line that holds the byte at `offset`.
std::size_t LineAt(std::string_view text, std::size_t offset);

}  // namespace pos::sheets
