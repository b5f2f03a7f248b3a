// GBK conversions and number parsing on arbitrary bytes.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "common/decimal.h"
#include "common/gbk.h"
#include "common/money.h"
#include "common/number_text.h"

using namespace pos;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    // Decoding always yields UTF-8, and the decoded text encodes back to bytes
    // that decode to it again, the replacement character aside (it has no GBK
    // form and becomes "?").
    const std::string decoded = FromGbk(bytes);
    if (!IsValidUtf8(decoded))
        std::abort();
    std::string expected = decoded;
    for (std::size_t at; (at = expected.find("\xEF\xBF\xBD")) != std::string::npos;)
        expected.replace(at, 3, "?");
    if (FromGbk(ToGbk(decoded)) != expected)
        std::abort();

    // Encoding: a valid UTF-8 text of GBK characters comes back unchanged.
    const std::string encoded = ToGbk(bytes);
    if (GbkLength(bytes) != encoded.size())
        std::abort();
    if (IsValidUtf8(bytes) && encoded.find('?') == std::string::npos && FromGbk(encoded) != bytes) {
        std::abort();
    }

    if (auto d = Decimal::Parse(bytes)) {
        if (d->digits.empty() || (d->digits.size() > 1 && d->digits[0] == '0'))
            std::abort();
        try {
            (void)RoundScaled(*d, 4, Rounding::HalfEven);
            (void)RoundScaled(*d, 2, Rounding::HalfAwayFromZero);
        } catch (const std::out_of_range&) {
        }
        // ParseFloat may still refuse it: a value below the smallest double
        // (1e-400) is not a float, though as money it is 0.
        (void)ParseFloat(bytes);
    } else if (Money::Parse(bytes)) {
        std::abort();
    }
    if (auto m = Money::Parse(bytes)) {
        // Its two-decimal text reads back as the same amount rounded to cents.
        auto back = Money::Parse(m->Format00());
        if (!back || back->Format00() != m->Format00())
            std::abort();
        (void)m->ShortText();
        (void)m->FormatYuan();
    }
    (void)CutBytes(bytes, size / 2);
    (void)PadBytes(bytes, size + 3);
    return 0;
}
