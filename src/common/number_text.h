#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/money.h"

namespace pos {

// A text the station was told to read as a number but cannot. Escapes to the
// standard error box like any unexpected failure.
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Floating-point number as the station accepts it: blanks around, optional
// sign, digits with an optional point, optional exponent. No grouping.
std::optional<double> ParseFloat(std::string_view text);
// Whole number: optional sign and decimal digits, within 32 bits.
std::optional<std::int32_t> ParseInteger(std::string_view text);

// The same, throwing ConversionError.
double ToFloat(std::string_view text);
std::int32_t ToInteger(std::string_view text);
Money ToMoney(std::string_view text);

// Formats of a double; halves away from zero on the decimal the double denotes.
std::string FormatFloat(double value, int minDecimals, int maxDecimals);
inline std::string FormatQuantity(double v) {
    return FormatFloat(v, 0, 3);
}  // "0.###"
inline std::string FormatWeight(double v) {
    return FormatFloat(v, 3, 3);
}  // "0.000"
inline std::string FormatFloat00(double v) {
    return FormatFloat(v, 2, 2);
}  // "0.00"

// The shortest decimal text of a double: 2.5 for 2.50, 1000 for 1e3.
std::string ShortestText(double value);

// The ticket counter as at least 13 zero-padded digits.
std::string FormatTicketCounter(std::int64_t counter);

}  // namespace pos
