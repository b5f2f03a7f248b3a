#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace pos {

// Offsets added to the first twelve bytes of a password. Every stored password
// (the login table's PW column, the defaults of a new installation) depends on
// these values: changing one locks every station out.
inline constexpr std::array<std::uint8_t, 12> kScrambleOffsets = {
    0x17, 0x3B, 0x5E, 0x71, 0x2C, 0x93, 0xA6, 0x48, 0xD5, 0x0F, 0xB2, 0x69};

// Adds kScrambleOffsets[i] to byte i (modulo 256) for the first twelve bytes;
// later bytes stay as they are.
std::string ScrambleBytes(std::string_view gbkBytes);

// The text stored for a typed password: the scrambled GBK bytes as uppercase
// hexadecimal. The scrambled bytes are arbitrary, and the column holds UTF-8 text.
std::string PasswordScramble(std::string_view typedUtf8);

}  // namespace pos
