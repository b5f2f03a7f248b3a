/*
 * Exact decimal arithmetic behind money and number texts. Parse turns text into a sign,
 * significant digits and a power of ten, and FromDouble reaches the same form from the shortest
 * scientific text of a double. RoundScaled and RoundQuotient turn such a value into a rounded
 * 64-bit integer at a chosen number of decimals. ScaledToText writes that integer back out with a
 * decimal point. Intermediate values are held in __int128, and digit counts are bounded to stay
 * within it.
 */
#include "common/decimal.h"

#include <array>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <system_error>

namespace pos {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Keeps the invariant that digits has no leading zeros; empty or all-zero input becomes "0".
std::string StripLeadingZeros(std::string digits) {
    std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos)
        return "0";
    return digits.substr(first);
}

__int128 Pow10(int n) {
    __int128 p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

// Largest power-of-ten exponent used as a divisor; RoundScaled trims digits so that its divisor
// never exceeds 10^(this value).
constexpr int kMaxDigits128 = 37;

}  // namespace

// to_chars in scientific format without a precision gives the shortest text that reads back as the
// same double. So 0.1 yields "1e-01", which is digits "1" and exponent -1, not the binary
// expansion of 0.1.
Decimal Decimal::FromDouble(double value) {
    if (!std::isfinite(value)) {
        throw std::out_of_range("not a finite number");
    }
    std::array<char, 64> buf{};
    auto [end, ec] =
        std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::scientific);
    if (ec != std::errc())
        throw std::out_of_range("number cannot be written");
    auto parsed = Parse(std::string_view(buf.data(), static_cast<std::size_t>(end - buf.data())));
    return *parsed;
}

std::optional<Decimal> Decimal::Parse(std::string_view text) {
    std::size_t i = 0;
    std::size_t n = text.size();
    // Only spaces and tabs count as blanks, and they are trimmed from both ends before parsing.
    while (i < n && IsBlank(text[i]))
        ++i;
    while (n > i && IsBlank(text[n - 1]))
        --n;
    Decimal d;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        d.negative = text[i] == '-';
        ++i;
    }
    std::string digits;
    int fractionDigits = 0;
    bool seenPoint = false;
    bool anyDigit = false;
    // Digits on both sides of a single point go into one string, and fractionDigits counts those
    // after the point: "12.50" gives "1250" and 2. A second point ends the number part, and the
    // final check then rejects the text.
    for (; i < n; ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            digits.push_back(c);
            anyDigit = true;
            if (seenPoint)
                ++fractionDigits;
        } else if (c == '.' && !seenPoint) {
            seenPoint = true;
        } else {
            break;
        }
    }
    // Empty text, a lone sign or a lone point is not a number.
    if (!anyDigit)
        return std::nullopt;
    long exponent = 0;
    // The exponent needs at least one digit, and values above 100000 are refused to keep it well
    // inside int.
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            expNegative = text[i] == '-';
            ++i;
        }
        if (i >= n)
            return std::nullopt;
        for (; i < n; ++i) {
            char c = text[i];
            if (c < '0' || c > '9')
                return std::nullopt;
            exponent = exponent * 10 + (c - '0');
            if (exponent > 100000)
                return std::nullopt;
        }
        if (expNegative)
            exponent = -exponent;
    }
    if (i != n)
        return std::nullopt;
    d.digits = StripLeadingZeros(digits);
    // The value is digits × 10^(exponent − fractionDigits). "12.50" is 1250 × 10^-2, which the
    // trailing-zero loop turns into 125 × 10^-1.
    d.exponent = static_cast<int>(exponent) - fractionDigits;
    // Normalise trailing zeros into the exponent so sizes stay small.
    while (d.digits.size() > 1 && d.digits.back() == '0') {
        d.digits.pop_back();
        ++d.exponent;
    }
    // Zero has a single form, so "-0.00", "0e5" and "0" all produce the same Decimal.
    if (d.IsZero()) {
        d.negative = false;
        d.exponent = 0;
    }
    return d;
}

// Divides the magnitude by 10^denominatorDigits, and twice the remainder decides the rounding:
// above the divisor rounds up, equal is a tie. For example, 125 over 10^1 is 12 remainder 5, a
// tie, so HalfEven gives 12 and HalfAwayFromZero gives 13. The sign goes back on afterwards, so
// ties round away from zero in both directions.
std::int64_t RoundQuotient(__int128 numerator, int denominatorDigits, Rounding rounding) {
    if (denominatorDigits > kMaxDigits128) {
        return 0;  // far below one unit
    }
    bool negative = numerator < 0;
    __int128 magnitude = negative ? -numerator : numerator;
    __int128 denominator = Pow10(denominatorDigits);
    __int128 quotient = magnitude / denominator;
    __int128 remainder = magnitude % denominator;
    __int128 twice = remainder * 2;
    if (twice > denominator) {
        ++quotient;
    } else if (twice == denominator) {
        if (rounding == Rounding::HalfAwayFromZero || (quotient % 2) != 0)
            ++quotient;
    }
    if (quotient > static_cast<__int128>(INT64_MAX)) {
        throw std::out_of_range("number too large");
    }
    auto result = static_cast<std::int64_t>(quotient);
    return negative ? -result : result;
}

// Works on value × 10^decimals = digits × 10^shift. At 4 decimals, 12.345 (digits 12345, exponent
// -3) has shift 1 and gives exactly 123450.
std::int64_t RoundScaled(const Decimal& value, int decimals, Rounding rounding) {
    if (value.IsZero())
        return 0;
    int shift = value.exponent + decimals;  // value*10^decimals = digits*10^shift
    int significant = static_cast<int>(value.digits.size());
    // significant + shift is the number of whole digits in the scaled value. More than 19 cannot
    // fit in int64, and a 19-digit value is checked against INT64_MAX below.
    if (significant + shift > 19)
        throw std::out_of_range("number too large");
    if (shift >= 0) {
        __int128 m = 0;
        for (char c : value.digits)
            m = m * 10 + (c - '0');
        m *= Pow10(shift);
        if (m > static_cast<__int128>(INT64_MAX))
            throw std::out_of_range("number too large");
        auto r = static_cast<std::int64_t>(m);
        return value.negative ? -r : r;
    }
    // Keep at most the digits that matter: the whole part plus two guard digits
    // decide the rounding; further digits only break exact halves.
    int drop = -shift;
    std::string digits = value.digits;
    bool sticky = false;
    // When more than 17 digits would be divided away, the lowest excess digits are cut off first.
    // They cannot move the quotient and only show whether a tie is exact, which sticky records.
    if (drop > kMaxDigits128 - 20) {
        int excess = drop - (kMaxDigits128 - 20);
        if (excess >= significant) {
            return 0;  // smaller than any rounding boundary
        }
        for (std::size_t k = digits.size() - static_cast<std::size_t>(excess); k < digits.size();
             ++k) {
            if (digits[k] != '0')
                sticky = true;
        }
        digits.resize(digits.size() - static_cast<std::size_t>(excess));
        drop -= excess;
    }
    __int128 m = 0;
    for (char c : digits)
        m = m * 10 + (c - '0');
    if (sticky) {
        // Make the value strictly above any exact half without changing rounding otherwise.
        m = m * 10 + 1;
        ++drop;
    }
    // Divides off the remaining drop digits; a set sticky digit has already pushed the value past
    // any tie.
    return RoundQuotient(value.negative ? -m : m, drop, rounding);
}

// Puts a point decimals digits from the right and zero-pads so there is always a whole digit.
// Units 5 at 4 decimals give "0.0005", and 120000 at 4 decimals with minDecimals 0 gives "12".
std::string ScaledToText(std::int64_t units, int decimals, int minDecimals) {
    bool negative = units < 0;
    // Negates in unsigned arithmetic so that INT64_MIN also has a magnitude.
    unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(units)
                                            : static_cast<unsigned long long>(units);
    std::string digits = std::to_string(magnitude);
    if (static_cast<int>(digits.size()) <= decimals) {
        digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
    }
    std::string whole = digits.substr(0, digits.size() - static_cast<std::size_t>(decimals));
    std::string fraction = digits.substr(digits.size() - static_cast<std::size_t>(decimals));
    while (static_cast<int>(fraction.size()) > minDecimals && fraction.back() == '0') {
        fraction.pop_back();
    }
    // Zero never gets a minus sign.
    std::string out = negative && magnitude != 0 ? "-" : "";
    out += whole;
    if (!fraction.empty())
        out += "." + fraction;
    return out;
}

}  // namespace pos
