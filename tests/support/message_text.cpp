/*
 * Splits station messages into their main text and their bracketed detail, and tells whether a
 * text has Chinese in it.
 */
#include "support/message_text.h"

namespace pos::test {

MessageParts SplitMessage(const std::string& text) {
    static const std::string kOpen = "\n（详细信息：";
    static const std::string kClose = "）";
    // rfind takes the last detail opener, so an earlier one stays in the main text.
    const std::size_t at = text.rfind(kOpen);
    if (at == std::string::npos)
        return {text, ""};
    std::string detail = text.substr(at + kOpen.size());
    // The closing bracket is dropped only when the detail ends with it.
    if (detail.size() >= kClose.size() &&
        detail.compare(detail.size() - kClose.size(), kClose.size(), kClose) == 0)
        detail.resize(detail.size() - kClose.size());
    return {text.substr(0, at), detail};
}

bool HasChinese(const std::string& text) {
    // UTF-8 lead bytes of the CJK unified ideographs (U+4E00..U+9FFF).
    for (unsigned char c : text) {
        if (c >= 0xE4 && c <= 0xE9)
            return true;
    }
    return false;
}

}  // namespace pos::test
