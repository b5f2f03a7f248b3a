#include "sheets/csv_text.h"

#include <algorithm>
#include <cstring>

#include "common/gbk.h"
#include "sheets/line_breaks.h"
#include "sheets/other_workbooks.h"
#include "sheets/sheet.h"
#include "sheets/sheet_builder.h"

namespace pos::sheets {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool StartsWith(std::string_view bytes, std::string_view prefix) {
    return bytes.substr(0, prefix.size()) == prefix;
}

bool IsBlankText(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

void RefuseWhatIsNoText(std::string_view bytes) {
    RefuseWorkbooksOfOtherKinds(bytes);
    if (StartsWith(bytes, "PK\x03\x04") || StartsWith(bytes, "PK\x05\x06")) {
        throw SheetError(
            "这不是 CSV 文件，而是一个压缩包（很可能是 Excel 的 .xlsx 文件）。"
            "如果它是 Excel 文件，请让文件名以 .xlsx 结尾再选它。");
    }
    if (StartsWith(bytes, "\xFF\xFE") || StartsWith(bytes, "\xFE\xFF")) {
        throw SheetError(
            "这个文件是 UTF-16（Unicode 文本）编码的，读不了。"
            "请在 Excel 里另存为“CSV UTF-8（逗号分隔）”或普通 CSV（GBK）后再选它。");
    }
    if (std::memchr(bytes.data(), '\0', bytes.size()) != nullptr) {
        throw SheetError(
            "这不是 CSV 文件：里面有二进制数据（零字节）。请选一个用逗号或制表符分隔的文本文件。");
    }
}

[[noreturn]] void RefuseEncoding(std::size_t line) {
    throw SheetError(
        LineMessage(line,
                    "这个文件不是 UTF-8 或 GBK 编码的文本，这一行有两种编码都不认的字节。"
                    "请在 Excel 里另存为“CSV UTF-8（逗号分隔）”后再选它。"));
}

// Neither encoding reads the whole text. The line to name is where the
// encoding the file was meant in first fails: a file with valid UTF-8
// characters before its first UTF-8 fault was meant as UTF-8 (GBK text seldom
// passes as UTF-8 for long), anything else as GBK.
[[noreturn]] void RefuseEitherEncoding(std::string_view text, std::size_t utf8Valid,
                                       std::string_view asGbk) {
    const std::string_view before = text.substr(0, utf8Valid);
    const bool hasUtf8Characters = std::any_of(
        before.begin(), before.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    if (hasUtf8Characters)
        RefuseEncoding(LineAt(text, utf8Valid));
    // GBK keeps every line break byte where it was (its second bytes are
    // never CR or LF), so lines in the converted text are the file's lines.
    RefuseEncoding(LineAt(asGbk, asGbk.find(kReplacement)));
}

}  // namespace

CsvText DecodeCsvText(std::string_view bytes) {
    RefuseWhatIsNoText(bytes);
    CsvText result;
    if (StartsWith(bytes, kUtf8Bom)) {
        result.text = bytes.substr(kUtf8Bom.size());
        const std::size_t valid = ValidUtf8Length(result.text);
        if (valid != result.text.size()) {
            throw SheetError(
                LineMessage(LineAt(result.text, valid),
                            "文件开头标明是 UTF-8 编码，但这一行有不是 UTF-8 的字节。"
                            "请在 Excel 里重新另存为“CSV UTF-8（逗号分隔）”后再选它。"));
        }
    } else {
        const std::size_t valid = ValidUtf8Length(bytes);
        if (valid == bytes.size()) {
            result.text = bytes;
        } else {
            // A GBK file has no U+FFFD of its own: GBK cannot hold it, so each
            // one in the conversion stands for bytes that are not GBK.
            result.converted = FromGbk(bytes);
            if (result.converted.find(kReplacement) != std::string::npos)
                RefuseEitherEncoding(bytes, valid, result.converted);
            result.text = result.converted;
        }
    }
    if (IsBlankText(result.text))
        throw SheetError("文件是空的，里面没有任何内容。");
    return result;
}

}  // namespace pos::sheets
