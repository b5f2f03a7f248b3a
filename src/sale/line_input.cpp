#include "sale/line_input.h"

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

std::string ValidateInput(InputQuestion question, const std::string& text) {
    switch (question) {
        case InputQuestion::Quantity: {
            auto v = ParseFloat(text);
            return v ? FormatQuantity(*v) : "1";
        }
        case InputQuestion::Discount: {
            auto v = ParseInteger(text);
            return v && *v >= 1 && *v <= 100 ? text : "100";
        }
        case InputQuestion::UnitPrice: {
            auto v = ParseFloat(text);
            return v ? FormatFloat00(*v) : "0.00";
        }
    }
    return text;
}

}  // namespace pos
