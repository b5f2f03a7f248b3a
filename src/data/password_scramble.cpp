/*
 * Turns a typed password into the text stored for it. The text is converted to GBK, the scramble
 * offsets are added to its leading bytes, and the result is written as hexadecimal.
 */
#include "data/password_scramble.h"

#include "common/gbk.h"

namespace pos {

std::string ScrambleBytes(std::string_view gbkBytes) {
    std::string out(gbkBytes);
    for (std::size_t i = 0; i < out.size() && i < kScrambleOffsets.size(); ++i) {
        // The addition wraps modulo 256. For example, byte 0xF0 at index 1 gives 0xF0 + 0x3B =
        // 0x12B, which is stored as 0x2B.
        out[i] = static_cast<char>(static_cast<std::uint8_t>(out[i]) + kScrambleOffsets[i]);
    }
    return out;
}

std::string PasswordScramble(std::string_view typedUtf8) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string scrambled = ScrambleBytes(ToGbk(typedUtf8));
    std::string hex;
    hex.reserve(scrambled.size() * 2);
    for (char c : scrambled) {
        auto b = static_cast<std::uint8_t>(c);
        // Each byte becomes two characters, high nibble first, so 0x2B becomes "2B" and the output
        // is twice the input's length.
        hex += kDigits[b >> 4];
        hex += kDigits[b & 0x0F];
    }
    return hex;
}

}  // namespace pos
