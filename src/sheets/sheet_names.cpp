/*
 * Turns arbitrary names into worksheet names Excel accepts. Each name is split into whole UTF-8
 * characters, cleaned of forbidden characters and of apostrophes at its ends, and cut to 31 UTF-16
 * units. It gets a "SheetN" fallback when nothing is left, and is made unique without regard to
 * case by a numbered suffix. Lengths are counted as Excel counts them, a four-byte character
 * taking two units.
 */
#include "sheets/sheet_names.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "common/gbk.h"

namespace pos::sheets {
namespace {

constexpr std::size_t kMaxNameCharacters = 31;

// The name as whole UTF-8 characters, each one string.
std::vector<std::string> Characters(const std::string& name) {
    std::vector<std::string> characters;
    std::string_view rest = name;
    while (!rest.empty()) {
        std::size_t n = 1;
        // A character is a lead byte plus at most three continuation bytes (10xxxxxx); a run that
        // ValidUtf8Length does not accept whole is skipped.
        while (n < rest.size() && n < 4 && (static_cast<unsigned char>(rest[n]) & 0xC0) == 0x80)
            ++n;
        const std::string_view character = rest.substr(0, n);
        if (ValidUtf8Length(character) == character.size())
            characters.emplace_back(character);
        rest.remove_prefix(n);
    }
    return characters;
}

// The first characters that fit in `units` UTF-16 units, as Excel counts a
// name's length: a character past U+FFFF takes two.
std::string Join(const std::vector<std::string>& characters, std::size_t units) {
    std::string text;
    for (const std::string& c : characters) {
        const std::size_t width = c.size() == 4 ? 2 : 1;
        if (width > units)
            break;
        units -= width;
        text += c;
    }
    return text;
}

std::string Cleaned(const std::string& name) {
    std::vector<std::string> characters = Characters(name);
    for (std::string& c : characters) {
        if (c.size() == 1 && (std::string_view("[]:*?/\\").find(c[0]) != std::string_view::npos ||
                              static_cast<unsigned char>(c[0]) < 0x20))
            c = "_";
    }
    while (!characters.empty() && characters.front() == "'")
        characters.erase(characters.begin());
    // Trailing apostrophes are stripped after the cut to 31 units, since cutting can leave one at
    // the new end; splitting again lets pop_back remove whole characters.
    characters = Characters(Join(characters, kMaxNameCharacters));
    while (!characters.empty() && characters.back() == "'")
        characters.pop_back();
    return Join(characters, kMaxNameCharacters);
}

std::string CaseFolded(const std::string& name) {
    std::string folded = name;
    std::transform(folded.begin(), folded.end(), folded.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return folded;
}

}  // namespace

std::vector<std::string> ExcelSheetNames(const std::vector<std::string>& names) {
    std::vector<std::string> result;
    std::set<std::string> taken;
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::string name = Cleaned(names[i]);
        // An empty result is named by its position: an empty third name becomes "Sheet3".
        if (name.empty())
            name = "Sheet" + std::to_string(i + 1);
        const std::vector<std::string> characters = Characters(name);
        // A taken name of 31 units becomes its first 27 units plus " (2)", then " (3)" and so on
        // until the folded name is free; folding is byte by byte through std::tolower.
        for (int n = 2; taken.count(CaseFolded(name)) != 0; ++n) {
            const std::string suffix = " (" + std::to_string(n) + ")";
            name = Join(characters, kMaxNameCharacters - suffix.size()) + suffix;
        }
        taken.insert(CaseFolded(name));
        result.push_back(name);
    }
    return result;
}

}  // namespace pos::sheets
