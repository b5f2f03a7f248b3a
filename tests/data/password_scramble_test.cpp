/*
 * Tests how a typed password is turned into its stored form. `ScrambleBytes` adds a fixed
 * per-position offset from `kScrambleOffsets` to each of the first twelve bytes and leaves any
 * later bytes as they are. `PasswordScramble` converts the typed text to GBK, scrambles it, and
 * writes the result as upper-case hex. The stored forms of two default passwords are pinned, so
 * stations already installed keep working.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/gbk.h"
#include "data/password_scramble.h"

namespace pos {
namespace {

// Two upper-case digits per byte, high nibble first; for example, byte 0x4A gives "4A".
std::string Hex(std::string_view bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

TEST(PasswordScramble, ShiftsEveryByteOfTwelveOrFewer) {
    for (std::size_t length = 1; length <= 12; ++length) {
        // For every offset, 0xFF plus that offset must wrap modulo 256, so the expected byte is
        // computed in unsigned char.
        std::string plain(length, '\xFF');  // also shows the wrap-around modulo 256
        std::string scrambled = ScrambleBytes(plain);
        ASSERT_EQ(scrambled.size(), length);
        for (std::size_t i = 0; i < length; ++i) {
            // A changed byte at each of the first twelve positions shows that no offset is a
            // multiple of 256.
            EXPECT_NE(scrambled[i], plain[i]) << "byte " << i << " of " << length;
            EXPECT_EQ(static_cast<unsigned char>(scrambled[i]),
                      static_cast<unsigned char>(0xFF + kScrambleOffsets[i]));
        }
    }
}

TEST(PasswordScramble, LeavesBytesAfterTheTwelfthAsTheyAre) {
    const std::string plain = "ABCDEFGHIJKLmnopq";
    std::string scrambled = ScrambleBytes(plain);
    ASSERT_EQ(scrambled.size(), plain.size());
    EXPECT_NE(scrambled.substr(0, 12), plain.substr(0, 12));
    // The "mnopq" tail begins at the thirteenth byte and must come through unchanged.
    EXPECT_EQ(scrambled.substr(12), "mnopq");
}

TEST(PasswordScramble, CountsTwoBytesPerChineseCharacter) {
    // Seven characters are fourteen GBK bytes: the seventh stays plain.
    const std::string typed = "一二三四五六七";
    std::string stored = PasswordScramble(typed);
    // 14 GBK bytes, at two hex digits each, give 28 characters.
    ASSERT_EQ(stored.size(), 28u);
    // Hex characters 24 to 27 are bytes 13 and 14, past the twelfth, so they match the plain GBK
    // of the seventh character.
    EXPECT_EQ(stored.substr(24), Hex(ToGbk("七")));
    // The sixth character is bytes 11 and 12, inside the scrambled range, so its hex differs.
    EXPECT_NE(stored.substr(20, 4), Hex(ToGbk("六")));
}

TEST(PasswordScramble, StoresUppercaseHexThatNeverEqualsTheTypedText) {
    for (const char* typed : {"1111", "8888", "0", "密码", "abcdefghijklmnop", "ABCDEF"}) {
        std::string stored = PasswordScramble(typed);
        EXPECT_NE(stored, typed);
        // The stored form is exactly GBK, then scramble, then hex; ASCII and Chinese input take
        // the same path.
        EXPECT_EQ(stored, Hex(ScrambleBytes(ToGbk(typed)))) << typed;
        EXPECT_EQ(stored.find_first_not_of("0123456789ABCDEF"), std::string::npos) << typed;
    }
}

TEST(PasswordScramble, DefaultPasswordsKeepTheirStoredForm) {
    // Installed stations hold these texts; a change of the offsets locks them out.
    EXPECT_EQ(PasswordScramble("1111"), "486C8FA2");
    EXPECT_EQ(PasswordScramble("8888"), "4F7396A9");
}

}  // namespace
}  // namespace pos
