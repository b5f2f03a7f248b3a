#include "sale/line_input.h"

#include <optional>
#include <stdexcept>

#include "common/number_text.h"

namespace pos {

const char* InputCaption(InputQuestion question) {
    switch (question) {
        case InputQuestion::Quantity:
            return "数量:";
        case InputQuestion::Discount:
            return "折扣:";
        case InputQuestion::UnitPrice:
            return "单价:";
    }
    return "";
}

const char* InputWindowTitle(InputQuestion question) {
    switch (question) {
        case InputQuestion::Quantity:
            return "输入数量";
        case InputQuestion::Discount:
            return "输入折扣";
        case InputQuestion::UnitPrice:
            return "输入单价";
    }
    return "输入";
}

namespace {

// The text of a number in one of the station's formats, or nothing when the
// number is too large to be written in it.
template <class Format>
std::optional<std::string> Written(std::optional<double> value, Format format) {
    if (!value)
        return std::nullopt;
    try {
        return format(*value);
    } catch (const std::out_of_range&) {
        return std::nullopt;
    }
}

}  // namespace

std::string ValidateInput(InputQuestion question, const std::string& text) {
    switch (question) {
        case InputQuestion::Quantity:
            return Written(ParseFloat(text), FormatQuantity).value_or("1");
        case InputQuestion::Discount: {
            auto v = ParseInteger(text);
            return v && *v >= 1 && *v <= 100 ? text : "100";
        }
        case InputQuestion::UnitPrice: {
            // The price becomes an amount of money; one too large for that is no price.
            auto price = Written(ParseFloat(text), FormatFloat00);
            return price && Money::Parse(*price) ? *price : "0.00";
        }
    }
    return text;
}

}  // namespace pos
