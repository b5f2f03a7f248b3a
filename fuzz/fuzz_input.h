#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pos::fuzz {

// The fuzzer's bytes split into fields at NUL bytes; missing fields are empty.
// Lets one input carry several texts while staying readable in the corpus.
inline std::vector<std::string> SplitFields(const std::uint8_t* data, std::size_t size,
                                            std::size_t count) {
    std::vector<std::string> fields(count);
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t nul = i + 1 < count ? rest.find('\0') : std::string_view::npos;
        fields[i] = std::string(rest.substr(0, nul));
        if (nul == std::string_view::npos)
            break;
        rest.remove_prefix(nul + 1);
    }
    return fields;
}

}  // namespace pos::fuzz
