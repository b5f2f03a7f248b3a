#include "common/gbk.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <stdexcept>

namespace pos {
namespace {

struct IconvCloser {
    void operator()(void* cd) const {
        if (cd != nullptr) {
            iconv_close(static_cast<iconv_t>(cd));
        }
    }
};
using IconvHandle = std::unique_ptr<void, IconvCloser>;

IconvHandle OpenConverter(const char* to, const char* from) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
    return IconvHandle(cd);
}

// Length of the UTF-8 sequence starting with lead byte b (1 for a stray byte).
std::size_t Utf8SequenceLength(unsigned char b) {
    if (b < 0x80)
        return 1;
    if ((b & 0xE0) == 0xC0)
        return 2;
    if ((b & 0xF0) == 0xE0)
        return 3;
    if ((b & 0xF8) == 0xF0)
        return 4;
    return 1;
}

// Converts input, replacing each unconvertible unit with `replacement`.
// `unit` tells how many input bytes one unconvertible unit spans.
// Opening a converter loads the code page tables: far dearer than a short
// conversion, and receipts convert many short texts. One per thread and
// direction, its shift state reset before each use.
iconv_t CachedConverter(const char* to, const char* from) {
    thread_local IconvHandle toGbk;
    thread_local IconvHandle fromGbk;
    IconvHandle& slot = std::string_view(to) == "GBK" ? toGbk : fromGbk;
    if (!slot)
        slot = OpenConverter(to, from);
    auto cd = static_cast<iconv_t>(slot.get());
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    return cd;
}

template <typename UnitLength>
std::string Convert(const char* to, const char* from, std::string_view input,
                    std::string_view replacement, UnitLength unit) {
    iconv_t cd = CachedConverter(to, from);
    std::string out;
    out.reserve(input.size() * 2);
    char buffer[16384];
    const char* in = input.data();
    std::size_t left = input.size();
    while (left > 0) {
        char* inPtr = const_cast<char*>(in);
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        std::size_t rc = iconv(cd, &inPtr, &left, &outPtr, &outLeft);
        out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
        in = inPtr;
        if (rc != static_cast<std::size_t>(-1)) {
            break;
        }
        if (errno == E2BIG) {
            continue;
        }
        // EILSEQ or EINVAL (truncated sequence at the end): skip one unit.
        std::size_t skip = std::min(left, unit(std::string_view(in, left)));
        out.append(replacement);
        in += skip;
        left -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

}  // namespace

std::string ToGbk(std::string_view utf8) {
    return Convert("GBK", "UTF-8", utf8, "?", [](std::string_view rest) {
        std::size_t n = Utf8SequenceLength(static_cast<unsigned char>(rest[0]));
        // A malformed sequence is skipped byte by byte.
        return IsValidUtf8(rest.substr(0, n)) ? n : std::size_t{1};
    });
}

std::string FirstCharacterGbkLacks(std::string_view utf8) {
    const std::string gbk = ToGbk(utf8);
    // Most texts go through whole; only one with a "?" it did not have is searched.
    if (std::count(gbk.begin(), gbk.end(), '?') == std::count(utf8.begin(), utf8.end(), '?'))
        return {};
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t n =
            std::min(utf8.size() - i, Utf8SequenceLength(static_cast<unsigned char>(utf8[i])));
        const std::string_view character = utf8.substr(i, n);
        if (character != "?" && ToGbk(character) == "?")
            return std::string(character);
        i += n;
    }
    return {};
}

std::string FromGbk(std::string_view gbk) {
    return Convert("UTF-8", "GBK", gbk, "\xEF\xBF\xBD", [](std::string_view rest) {
        unsigned char b = static_cast<unsigned char>(rest[0]);
        return (b >= 0x81 && b <= 0xFE && rest.size() >= 2) ? std::size_t{2} : std::size_t{1};
    });
}

bool IsValidUtf8(std::string_view s) {
    return ValidUtf8Length(s) == s.size();
}

std::size_t ValidUtf8Length(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        std::size_t n;
        char32_t cp;
        if ((b & 0xE0) == 0xC0) {
            n = 2;
            cp = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            n = 3;
            cp = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            n = 4;
            cp = b & 0x07;
        } else {
            return i;
        }
        if (i + n > s.size())
            return i;
        for (std::size_t k = 1; k < n; ++k) {
            auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80)
                return i;
            cp = (cp << 6) | (c & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return i;
        i += n;
    }
    return i;
}

std::size_t GbkLength(std::string_view utf8) {
    return ToGbk(utf8).size();
}

std::string CutBytes(std::string_view bytes, std::size_t n) {
    return std::string(bytes.substr(0, std::min(n, bytes.size())));
}

std::string PadBytes(std::string_view bytes, std::size_t n) {
    std::string out(bytes);
    if (out.size() < n)
        out.append(n - out.size(), ' ');
    return out;
}

}  // namespace pos
