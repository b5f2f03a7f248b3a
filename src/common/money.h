#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pos {

// Money: a signed count of ten-thousandths. Products and quotients round to
// four decimals, halves to even; texts round to two decimals, halves to even.
class Money {
public:
    static constexpr std::int64_t kUnitsPerOne = 10000;

    constexpr Money() = default;
    static constexpr Money FromUnits(std::int64_t units) { return Money(units); }
    static Money FromInteger(std::int64_t whole);
    // The amount the double denotes (its shortest decimal text), rounded.
    static Money FromDouble(double value);
    // A number text as the station accepts it, read exactly; nullopt otherwise.
    static std::optional<Money> Parse(std::string_view text);

    constexpr std::int64_t Units() const { return units_; }
    double ToDouble() const { return static_cast<double>(units_) / kUnitsPerOne; }
    bool IsZero() const { return units_ == 0; }

    Money operator+(Money other) const;
    Money operator-(Money other) const;
    Money operator-() const;
    Money& operator+=(Money other) { return *this = *this + other; }
    Money& operator-=(Money other) { return *this = *this - other; }
    constexpr auto operator<=>(const Money&) const = default;

    // Product with a number (a quantity, a percentage), rounded to four decimals.
    Money Times(double factor) const;
    Money Times(std::int64_t factor) const;
    // Quotient, rounded to four decimals. Throws std::domain_error on zero.
    Money DividedBy(std::int64_t divisor) const;

    std::string Format00() const;    // "0.00"
    std::string FormatYuan() const;  // "￥0.00"
    std::string ShortText() const;   // shortest form, up to four decimals: "9", "12.5"

private:
    constexpr explicit Money(std::int64_t units) : units_(units) {}
    std::int64_t units_ = 0;
};

// The currency sign as the station writes it before an amount.
inline constexpr std::string_view kYuanSign = "￥";

// The amount of a "￥0.00" text: the sign (two bytes in GBK) taken off.
inline std::string_view WithoutYuanSign(std::string_view text) {
    if (text.substr(0, kYuanSign.size()) == kYuanSign)
        text.remove_prefix(kYuanSign.size());
    return text;
}

}  // namespace pos
