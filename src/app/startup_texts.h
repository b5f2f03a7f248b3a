#pragma once

namespace pos {

inline constexpr const char* kApplicationTitle = "恒远税控POS";

}  // namespace pos
