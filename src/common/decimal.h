#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pos {

// An exact decimal number: (negative ? -1 : 1) * digits * 10^exponent.
// Used to round the values that texts and doubles denote without binary error.
struct Decimal {
    bool negative = false;
    std::string digits;  // no leading zeros except a single "0"
    int exponent = 0;

    // The shortest decimal that reads back as the same double.
    static Decimal FromDouble(double value);
    // Digits with optional sign, point and exponent, as the station accepts
    // numbers; surrounding blanks allowed. Nothing else.
    static std::optional<Decimal> Parse(std::string_view text);

    bool IsZero() const { return digits == "0"; }
};

enum class Rounding { HalfEven, HalfAwayFromZero };

// The value scaled by 10^decimals and rounded to a whole number. Throws
// std::out_of_range when it does not fit in 64 bits.
std::int64_t RoundScaled(const Decimal& value, int decimals, Rounding rounding);

// Same for a value given as a 128-bit numerator over 10^denominatorDigits.
std::int64_t RoundQuotient(__int128 numerator, int denominatorDigits, Rounding rounding);

// Text of a scaled whole number: units / 10^decimals with between minDecimals
// and decimals fractional digits (trailing zeros beyond minDecimals dropped).
std::string ScaledToText(std::int64_t units, int decimals, int minDecimals);

}  // namespace pos
