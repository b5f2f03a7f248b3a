#pragma once

#include "sheets/sheet.h"

namespace pos::sheets {

// A cell as the writers accept it: text that is UTF-8 without NUL bytes, or a
// number that is a plain finite decimal. Anything else is a fault of the
// caller's and throws std::invalid_argument.
void CheckCell(const Cell& cell);

// The double a number cell denotes (after CheckCell).
double NumberValue(const Cell& cell);

}  // namespace pos::sheets
