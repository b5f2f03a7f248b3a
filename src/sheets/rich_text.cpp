/*
 * Collects the text of a shared or inline string from parser events, and decodes or protects
 * Excel's _xHHHH_ escapes. Start, Text and End are called in document order. Only text inside <t>
 * and outside any <rPh> is kept, and Take decodes the gathered text and resets the state for the
 * next string.
 */
#include "sheets/rich_text.h"

#include <cctype>
#include <utility>

namespace pos::sheets {
namespace {

// Encodes a code point as UTF-8 in one to four bytes.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The UTF-16 unit of an escape _xHHHH_ at `at`, or -1 when there is none.
long EscapeAt(const std::string& text, std::size_t at) {
    if (at + 7 > text.size() || text[at] != '_' || text[at + 1] != 'x' || text[at + 6] != '_')
        return -1;
    long unit = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Each of the four characters must be a hex digit, so the unit lies in 0 to 0xFFFF.
        if (!std::isxdigit(c))
            return -1;
        unit = unit * 16 + (std::isdigit(c) ? c - '0' : (std::tolower(c) - 'a' + 10));
    }
    return unit;
}

}  // namespace

std::string DecodeExcelEscapes(std::string text) {
    if (text.find("_x") == std::string::npos)
        return text;
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const long unit = EscapeAt(text, i);
        if (unit < 0) {
            out += text[i++];
            continue;
        }
        // A high surrogate joins a low one only when the low one's escape follows at once:
        // "_xD83D__xDE00_" gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, using 14 characters.
        const long low = unit >= 0xD800 && unit < 0xDC00 ? EscapeAt(text, i + 7) : -1;
        if (low >= 0xDC00 && low < 0xE000) {
            AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                                (static_cast<char32_t>(low) - 0xDC00));
            i += 14;
        } else if (unit >= 0xD800 && unit < 0xE000) {
            out += "\xEF\xBF\xBD";  // half a pair: no character of its own
            i += 7;
        } else {
            AppendUtf8(out, static_cast<char32_t>(unit));
            i += 7;
        }
    }
    return out;
}

std::string ProtectExcelEscapes(const std::string& text) {
    if (text.find("_x") == std::string::npos)
        return text;
    std::string out;
    out.reserve(text.size() + 7);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Each escape-shaped run gets "_x005F" before it, which decodes back to "_": "_x0041_"
        // becomes "_x005F_x0041_", decoded as "_" then plain "x0041_".
        if (EscapeAt(text, i) >= 0)
            out += "_x005F";
        out += text[i];
    }
    return out;
}

void RichText::Start(std::string_view name) {
    // Phonetic runs may nest, and a <t> inside one is left out.
    if (name == "rPh")
        ++phoneticDepth_;
    else if (name == "t" && phoneticDepth_ == 0)
        inText_ = true;
}

void RichText::End(std::string_view name) {
    if (name == "rPh" && phoneticDepth_ > 0)
        --phoneticDepth_;
    else if (name == "t")
        inText_ = false;
}

void RichText::Text(std::string_view text) {
    if (inText_)
        text_.append(text);
}

void RichText::Clear() {
    // Drops the text without decoding it.
    text_.clear();
    phoneticDepth_ = 0;
    inText_ = false;
}

std::string RichText::Take() {
    // text_ is cleared after the move so the next string starts empty.
    std::string text = DecodeExcelEscapes(std::move(text_));
    text_.clear();
    phoneticDepth_ = 0;
    inText_ = false;
    return text;
}

}  // namespace pos::sheets
