#pragma once

#include <string>

namespace pos {

// Why the printer failed with this errno, in words a cashier can act on:
// what is wrong and what to check (power, cable, paper, the print queue, the
// "lpt1" entry of the station folder, the lp group).
std::string PrinterFailureReason(int error);

}  // namespace pos
