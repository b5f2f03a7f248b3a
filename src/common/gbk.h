#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pos {

// Text inside the program is UTF-8; GBK only where bytes leave or enter
// (printer, setup.ini, password scramble, byte-counting rules).

// UTF-8 to GBK. A character GBK cannot hold becomes "?"; invalid UTF-8 bytes too.
std::string ToGbk(std::string_view utf8);

// The first character of valid UTF-8 text that GBK cannot hold (ToGbk would
// write it as "?"), or "" when GBK holds it all.
std::string FirstCharacterGbkLacks(std::string_view utf8);

// GBK to UTF-8. A byte sequence that is not GBK becomes U+FFFD.
std::string FromGbk(std::string_view gbk);

bool IsValidUtf8(std::string_view bytes);
// How many bytes from the start are whole, valid UTF-8: where the first fault is.
std::size_t ValidUtf8Length(std::string_view bytes);

// Length of the text in GBK bytes: what the station counts as "length".
std::size_t GbkLength(std::string_view utf8);

// The first n bytes of a byte string (may end inside a double-byte character;
// the receipt layout has its own rule for that).
std::string CutBytes(std::string_view bytes, std::size_t n);

// Bytes padded with spaces on the right to n bytes; longer input is unchanged.
std::string PadBytes(std::string_view bytes, std::size_t n);

}  // namespace pos
