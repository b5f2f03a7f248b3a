/*
 * Sorts a scanned or typed code into what the sale does with it. The tests run in order: two fixed
 * codes, then a short number taken as a quantity, then a 13-character ASCII scale label starting
 * "99", and otherwise a goods code.
 */
#include "sale/code_classification.h"

#include "common/gbk.h"
#include "common/number_text.h"

namespace pos {
namespace {

bool IsAscii(const std::string& s) {
    for (unsigned char c : s) {
        if (c >= 0x80)
            return false;
    }
    return true;
}

// The short-number test: under 4 bytes, or under 6 with a point in it.
bool LooksLikeQuantity(const std::string& code) {
    std::size_t length = GbkLength(code);
    return !code.empty() && (length < 4 || (code.find('.') != std::string::npos && length < 6));
}

}  // namespace

bool IsScaleLabel(const std::string& code) {
    return code.size() == 13 && IsAscii(code) && code.compare(0, 2, "99") == 0;
}

CodeClassification ClassifyCode(const std::string& code) {
    if (code == "888")
        return {CodeKind::OpenDrawer, {}};
    if (code == "0")
        return {CodeKind::CloseStation, {}};
    // A short text that does not parse falls through to the scale-label and goods tests.
    if (LooksLikeQuantity(code)) {
        if (auto v = ParseFloat(code)) {
            // Example: "99.5" has 4 bytes and a point, so it is a quantity. "2000." parses to more
            // than 1000 and is ignored. "1500" has 4 bytes and no point, so it becomes a goods
            // code.
            if (*v <= 1000)
                return {CodeKind::Quantity, ShortestText(*v)};
            return {CodeKind::IgnoredQuantity, {}};
        }
    }
    if (IsScaleLabel(code))
        return {CodeKind::ScaleLabel, {}};
    return {CodeKind::Goods, {}};
}

}  // namespace pos
