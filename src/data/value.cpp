/*
 * Converts a Value's variant to each kind a field can be read as, with one visitor per As function
 * built by the Overloaded helper. Texts are parsed through the number_text helpers. Null reads as
 * zero, empty or false. A boolean true reads as -1 in the numeric kinds. A date-time refuses every
 * numeric and boolean reading with ConversionError.
 */
#include "data/value.h"

#include <cmath>
#include <cstdio>

#include "common/number_text.h"

namespace pos::data {
namespace {

// Merges the lambdas into one visitor so that std::visit calls the one matching the stored
// alternative; the deduction guide below lets Overloaded{...} be written without template
// arguments.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// Blanks before the sign are allowed, as typed texts may carry them.
std::string_view WithoutLeadingBlanksAndSign(std::string_view text) {
    // An empty or all-blank text is returned unchanged for the number parser to judge; otherwise
    // the blanks are dropped before WithoutYuanSign is applied.
    std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos)
        return text;
    return WithoutYuanSign(text.substr(start));
}

// Fifteen significant digits, as a float field shows itself: 0.1+0.2 is "0.3".
std::string GeneralText(double v) {
    char buf[40];
    // %.15g rounds away binary noise: 0.1+0.2, held as 0.30000000000000004, prints as 0.3, which
    // is then parsed back and printed in its shortest form.
    std::snprintf(buf, sizeof buf, "%.15g", v);
    std::string s = buf;
    // Texts with an exponent, inf or nan skip the round trip and are printed from the original
    // value.
    if (s.find_first_of("eEni") != std::string::npos)
        return ShortestText(v);
    return ShortestText(ToFloat(s));
}

}  // namespace

std::string Value::AsText() const {
    return std::visit(Overloaded{
                          [](std::monostate) { return std::string(); },
                          [](const std::string& s) { return s; },
                          [](Money m) { return m.ShortText(); },
                          [](double d) { return GeneralText(d); },
                          [](std::int64_t i) { return std::to_string(i); },
                          [](DateTime t) { return t.DisplayText(); },
                          [](bool b) { return std::string(b ? "True" : "False"); },
                      },
                      storage_);
}

// A text is stripped of leading blanks and the currency sign before ToMoney. A double goes through
// Money::FromDouble, a boolean gives -1 or 0, and a date-time throws.
Money Value::AsMoney() const {
    return std::visit(
        Overloaded{
            [](std::monostate) { return Money(); },
            [](const std::string& s) { return ToMoney(WithoutLeadingBlanksAndSign(s)); },
            [](Money m) { return m; },
            [](double d) { return Money::FromDouble(d); },
            [](std::int64_t i) { return Money::FromInteger(i); },
            [](DateTime) -> Money { throw ConversionError("日期不能作为金额"); },
            [](bool b) { return Money::FromInteger(b ? -1 : 0); },
        },
        storage_);
}

// Money goes through its short text, so the double is parsed from a form such as "12.5" rather
// than computed from the units.
double Value::AsFloat() const {
    return std::visit(
        Overloaded{
            [](std::monostate) { return 0.0; },
            [](const std::string& s) { return ToFloat(WithoutLeadingBlanksAndSign(s)); },
            [](Money m) { return ToFloat(m.ShortText()); },
            [](double d) { return d; },
            [](std::int64_t i) { return static_cast<double>(i); },
            [](DateTime) -> double { throw ConversionError("日期不能作为数值"); },
            [](bool b) { return b ? -1.0 : 0.0; },
        },
        storage_);
}

// Unlike AsMoney and AsFloat, a text goes to ToInteger as it is, with no blank or sign stripping.
// Money drops its fraction by integer division, so 12.5 gives 12. A double is rounded half away
// from zero by llround, so 2.5 gives 3.
std::int64_t Value::AsInteger() const {
    return std::visit(
        Overloaded{
            [](std::monostate) { return std::int64_t{0}; },
            [](const std::string& s) { return std::int64_t{ToInteger(s)}; },
            [](Money m) { return m.Units() / Money::kUnitsPerOne; },
            [](double d) { return static_cast<std::int64_t>(std::llround(d)); },
            [](std::int64_t i) { return i; },
            [](DateTime) -> std::int64_t { throw ConversionError("日期不能作为整数"); },
            [](bool b) { return std::int64_t{b ? -1 : 0}; },
        },
        storage_);
}

// Only null, a parsable text or a date-time give a result; every other kind falls to the generic
// lambda and throws.
DateTime Value::AsDateTime() const {
    return std::visit(Overloaded{
                          [](std::monostate) { return DateTime(); },
                          [](const std::string& s) {
                              auto t = DateTime::Parse(s);
                              if (!t)
                                  throw ConversionError("\"" + s + "\" 不是有效的日期时间");
                              return *t;
                          },
                          [](DateTime t) { return t; },
                          [this](const auto&) -> DateTime {
                              // Captures this to call AsText, so the message shows the value in
                              // its text form, for example money as "12.5".
                              throw ConversionError("\"" + AsText() + "\" 不是有效的日期时间");
                          },
                      },
                      storage_);
}

bool Value::AsBool() const {
    return std::visit(Overloaded{
                          [](std::monostate) { return false; },
                          [](const std::string& s) {
                              // Only these exact spellings are accepted; "TRUE" or " 1" reach the
                              // throw below.
                              if (s == "True" || s == "true" || s == "1")
                                  return true;
                              // An empty text reads as false, like null, but a blank text such as
                              // " " throws.
                              if (s == "False" || s == "false" || s == "0" || s.empty()) {
                                  return false;
                              }
                              throw ConversionError("\"" + s + "\" 不是有效的布尔值");
                          },
                          [](Money m) { return !m.IsZero(); },
                          [](double d) { return d != 0.0; },
                          [](std::int64_t i) { return i != 0; },
                          [](DateTime) -> bool { throw ConversionError("日期不能作为布尔值"); },
                          [](bool b) { return b; },
                      },
                      storage_);
}

}  // namespace pos::data
