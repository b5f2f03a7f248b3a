// Receipt lines from arbitrary byte strings: an item line keeps its fixed byte
// columns whatever the texts; a footer either prints or refuses a tendered
// text that is not an amount.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/gbk.h"
#include "common/number_text.h"
#include "fuzz_input.h"
#include "platform/receipt_layout.h"

using namespace pos;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto f = fuzz::SplitFields(data, size, 6);
    for (const char* width : {"32", "40", f[5].c_str()}) {
        const std::string line = PrintItemLine(f[0], f[1], f[2], f[3], width);
        // Name, price and quantity columns are fixed: the amount starts at the
        // same byte whatever the name (a long name is cut to fit).
        const std::size_t prefix = std::string(width) == "32" ? 11 + 8 + 5 : 17 + 9 + 6;
        const std::string amount = ToGbk(f[3]);
        if (line.size() != prefix + amount.size() + 1 || line.back() != '\n' ||
            line.compare(prefix, amount.size(), amount) != 0) {
            std::abort();
        }
        try {
            (void)PrintFooter(f[0], f[1], f[2], f[3], f[4], width);
        } catch (const ConversionError&) {
            // The tendered text is not an amount: expected.
        }
        (void)DeletionNote(f[0], f[2]);
    }
    return 0;
}
