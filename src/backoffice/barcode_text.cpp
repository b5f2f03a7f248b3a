#include "backoffice/barcode_text.h"

#include <string_view>

namespace pos {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::size_t DigitsFrom(std::string_view text, std::size_t at) {
    std::size_t end = at;
    while (end < text.size() && IsDigit(text[end]))
        ++end;
    return end - at;
}

// "6.90123E+12", "6.901234e+12": what spreadsheets and data tools write for a
// number too long for their column. The sign after the E is what sets it apart
// from a code that has letters and digits.
bool IsScientific(std::string_view text) {
    std::size_t at = DigitsFrom(text, 0);
    if (at == 0)
        return false;
    if (at < text.size() && text[at] == '.') {
        const std::size_t fraction = DigitsFrom(text, at + 1);
        if (fraction == 0)
            return false;
        at += 1 + fraction;
    }
    if (at + 2 > text.size() || (text[at] != 'E' && text[at] != 'e') ||
        (text[at + 1] != '+' && text[at + 1] != '-'))
        return false;
    const std::size_t exponent = DigitsFrom(text, at + 2);
    return exponent > 0 && at + 2 + exponent == text.size();
}

// The digits before a ".0…" tail, or 0 when the text is no such number.
std::size_t WholeDigitsBeforeZeroTail(std::string_view text) {
    const std::size_t digits = DigitsFrom(text, 0);
    if (digits == 0 || digits + 1 >= text.size() || text[digits] != '.')
        return 0;
    return text.find_first_not_of('0', digits + 1) == std::string_view::npos ? digits : 0;
}

}  // namespace

std::optional<std::string> TakeBarcodeText(std::string& barcode) {
    if (IsScientific(barcode)) {
        return "条码被电子表格改成了科学计数法（" + barcode +
               "），原来的数字已经丢失；请把该列设为文本后重新导出";
    }
    if (const std::size_t digits = WholeDigitsBeforeZeroTail(barcode))
        barcode.resize(digits);
    return std::nullopt;
}

}  // namespace pos
