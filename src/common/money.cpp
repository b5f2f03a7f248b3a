/*
 * Arithmetic on Money's count of ten-thousandths. Each sum, difference, product and quotient is
 * formed in __int128 and passed through Checked, so a result beyond 64 bits throws
 * std::out_of_range. Doubles and texts come in through Decimal, which makes 0.1 exactly 1000
 * units. Output rounds to cents, halves to even.
 */
#include "common/money.h"

#include <stdexcept>

#include "common/decimal.h"

namespace pos {
namespace {

std::int64_t Checked(__int128 v) {
    if (v > INT64_MAX || v < INT64_MIN)
        throw std::out_of_range("money amount too large");
    return static_cast<std::int64_t>(v);
}

}  // namespace

Money Money::FromInteger(std::int64_t whole) {
    return Money(Checked(static_cast<__int128>(whole) * kUnitsPerOne));
}

// Rounds at four decimals with halves to even: 0.00005 becomes 0 units and 0.00015 becomes 2.
Money Money::FromDouble(double value) {
    return Money(RoundScaled(Decimal::FromDouble(value), 4, Rounding::HalfEven));
}

std::optional<Money> Money::Parse(std::string_view text) {
    auto d = Decimal::Parse(text);
    if (!d)
        return std::nullopt;
    // Too many whole digits gives nullopt rather than an exception.
    try {
        return Money(RoundScaled(*d, 4, Rounding::HalfEven));
    } catch (const std::out_of_range&) {
        return std::nullopt;
    }
}

Money Money::operator+(Money other) const {
    return Money(Checked(static_cast<__int128>(units_) + other.units_));
}

Money Money::operator-(Money other) const {
    return Money(Checked(static_cast<__int128>(units_) - other.units_));
}

Money Money::operator-() const {
    return Money(Checked(-static_cast<__int128>(units_)));
}

// Multiplies the units exactly by the factor's shortest decimal. 30000 units times 0.15 (digits
// 15, exponent -2) is 450000 over 10^2, which rounds to 4500 units.
Money Money::Times(double factor) const {
    Decimal f = Decimal::FromDouble(factor);
    // units * digits * 10^exponent, exactly, then rounded to whole units.
    __int128 m = 0;
    // At most 18 digits keeps digits × units well inside __int128.
    if (f.digits.size() > 18)
        throw std::out_of_range("factor too precise");
    for (char c : f.digits)
        m = m * 10 + (c - '0');
    if (units_ == 0 || f.IsZero())
        return Money();
    __int128 product = m * units_;
    if (f.negative)
        product = -product;
    if (f.exponent >= 0) {
        // Checking after each step stops the loop as soon as the product leaves 64 bits, before
        // further ×10 steps.
        for (int i = 0; i < f.exponent; ++i) {
            product *= 10;
            Checked(product);
        }
        return Money(Checked(product));
    }
    return Money(RoundQuotient(product, -f.exponent, Rounding::HalfEven));
}

Money Money::Times(std::int64_t factor) const {
    return Money(Checked(static_cast<__int128>(units_) * factor));
}

// Moves the sign onto the numerator so the divisor is positive; twice the remainder then decides
// the rounding. For example, 10001 units / 2 is 5000 remainder 1, a tie, and 5000 is even, so it
// stays.
Money Money::DividedBy(std::int64_t divisor) const {
    if (divisor == 0)
        throw std::domain_error("division of money by zero");
    __int128 n = units_;
    __int128 d = divisor;
    if (d < 0) {
        n = -n;
        d = -d;
    }
    bool negative = n < 0;
    __int128 magnitude = negative ? -n : n;
    __int128 q = magnitude / d;
    __int128 r = magnitude % d;
    if (r * 2 > d || (r * 2 == d && q % 2 != 0))
        ++q;
    return Money(Checked(negative ? -q : q));
}

std::string Money::Format00() const {
    // Rounds to cents first, halves to even. 12345 units is 123 remainder 45, giving "1.23"; 12350
    // is a tie on odd 123, giving "1.24".
    std::int64_t cents = RoundQuotient(units_, 2, Rounding::HalfEven);
    return ScaledToText(cents, 2, 2);
}

std::string Money::FormatYuan() const {
    return std::string(kYuanSign) + Format00();
}

std::string Money::ShortText() const {
    return ScaledToText(units_, 4, 0);
}

}  // namespace pos
