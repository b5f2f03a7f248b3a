#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "common/date_time.h"
#include "common/money.h"

namespace pos::data {

// A field or parameter value. Reading it as another kind converts the way the
// station's fields convert; a text that is not a number of the asked kind
// throws ConversionError.
class Value {
public:
    using Storage =
        std::variant<std::monostate, std::string, Money, double, std::int64_t, DateTime, bool>;

    Value() = default;
    Value(const char* text) : storage_(std::string(text)) {}
    Value(std::string text) : storage_(std::move(text)) {}
    Value(std::string_view text) : storage_(std::string(text)) {}
    Value(Money m) : storage_(m) {}
    Value(double d) : storage_(d) {}
    Value(int i) : storage_(static_cast<std::int64_t>(i)) {}
    Value(long i) : storage_(static_cast<std::int64_t>(i)) {}
    Value(long long i) : storage_(static_cast<std::int64_t>(i)) {}
    Value(DateTime t) : storage_(t) {}
    Value(bool b) : storage_(b) {}

    bool IsNull() const { return std::holds_alternative<std::monostate>(storage_); }
    const Storage& Raw() const { return storage_; }

    // Null gives "", money its short form ("12.5"), a date-time its text
    // without the time at midnight, a boolean "True" or "False".
    std::string AsText() const;
    // Null gives 0. A text may carry the currency sign: "￥12.50" is 12.5.
    Money AsMoney() const;
    double AsFloat() const;
    std::int64_t AsInteger() const;
    DateTime AsDateTime() const;
    bool AsBool() const;

    bool operator==(const Value&) const = default;

private:
    Storage storage_;
};

}  // namespace pos::data
