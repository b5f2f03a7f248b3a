/*
 * Reads and writes numbers as text for the station. Float parsing uses the Decimal grammar and
 * then std::from_chars, and integers use a separate digit loop. The To* functions turn a failed
 * parse into ConversionError, with a message that names the text. Formatting first converts the
 * double to its shortest decimal and then rounds that, halves away from zero, so 2.675 formats as
 * "2.68".
 */
#include "common/number_text.h"

#include <charconv>
#include <cmath>

#include "common/decimal.h"

namespace pos {
namespace {

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

}  // namespace

std::optional<double> ParseFloat(std::string_view text) {
    auto d = Decimal::Parse(text);
    if (!d)
        return std::nullopt;
    // Re-read the normalised decimal with from_chars, which rounds correctly.
    std::string s = (d->negative ? "-" : "") + d->digits + "e" + std::to_string(d->exponent);
    double value = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // Also rejects values whose exponent overflows a double, such as "1e400".
    if (ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Unlike ParseFloat, this accepts no blanks. The running value may reach 2147483648, so
// "-2147483648" is accepted, and the 64-bit accumulator stays far from overflow.
std::optional<std::int32_t> ParseInteger(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size())
        return std::nullopt;
    std::int64_t v = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + (c - '0');
        if (v > 2147483648LL)
            return std::nullopt;
    }
    if (negative)
        v = -v;
    // Catches "+2147483648", which passed the digit loop but has no int32 value.
    if (v > INT32_MAX || v < INT32_MIN)
        return std::nullopt;
    return static_cast<std::int32_t>(v);
}

double ToFloat(std::string_view text) {
    auto v = ParseFloat(text);
    if (!v)
        throw ConversionError(Quoted(text) + " 不是有效的数值");
    return *v;
}

std::int32_t ToInteger(std::string_view text) {
    auto v = ParseInteger(text);
    if (!v)
        throw ConversionError(Quoted(text) + " 不是有效的整数");
    return *v;
}

Money ToMoney(std::string_view text) {
    auto v = Money::Parse(text);
    if (!v)
        throw ConversionError(Quoted(text) + " 不是有效的金额");
    return *v;
}

std::string FormatFloat(double value, int minDecimals, int maxDecimals) {
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value > 0 ? "INF" : "-INF";
    Decimal d = Decimal::FromDouble(value);
    std::int64_t scaled = RoundScaled(d, maxDecimals, Rounding::HalfAwayFromZero);
    return ScaledToText(scaled, maxDecimals, minDecimals);
}

// Writes the digits positionally, never in scientific form. Digits 25 with exponent -1 give "2.5",
// with exponent -3 they give "0.025", and digits 1 with exponent 3 give "1000".
std::string ShortestText(double value) {
    if (!std::isfinite(value))
        return FormatFloat(value, 0, 0);
    Decimal d = Decimal::FromDouble(value);
    std::string out = d.negative ? "-" : "";
    int len = static_cast<int>(d.digits.size());
    if (d.exponent >= 0) {
        out += d.digits + std::string(static_cast<std::size_t>(d.exponent), '0');
    } else if (-d.exponent >= len) {
        out += "0." + std::string(static_cast<std::size_t>(-d.exponent - len), '0') + d.digits;
    } else {
        out += d.digits.substr(0, static_cast<std::size_t>(len + d.exponent)) + "." +
               d.digits.substr(static_cast<std::size_t>(len + d.exponent));
    }
    return out;
}

// Pads the magnitude to 13 digits and puts any minus sign before the padding: -42 gives a minus,
// eleven zeros, then 42.
std::string FormatTicketCounter(std::int64_t counter) {
    std::string digits = std::to_string(counter < 0 ? -counter : counter);
    if (digits.size() < 13)
        digits.insert(0, 13 - digits.size(), '0');
    return (counter < 0 ? "-" : "") + digits;
}

}  // namespace pos
