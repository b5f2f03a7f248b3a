#pragma once

#include <string>

namespace pos {

// The three questions of the input window, by the caption of its label.
enum class InputQuestion { Quantity, Discount, UnitPrice };

const char* InputCaption(InputQuestion question);      // "数量:", "折扣:", "单价:"
const char* InputWindowTitle(InputQuestion question);  // "输入数量", ...

// What Enter leaves in the input field: an empty or invalid text becomes the
// question's default ("1", "100", "0.00"); a quantity is written back "0.###",
// a unit price "0.00"; a discount within 1..100 stays as typed.
std::string ValidateInput(InputQuestion question, const std::string& text);

}  // namespace pos
