// The code field's classification: every text gets exactly one kind, and the
// kind agrees with the rules it comes from.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/gbk.h"
#include "common/number_text.h"
#include "sale/code_classification.h"

using namespace pos;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string code(reinterpret_cast<const char*>(data), size);
    const CodeClassification c = ClassifyCode(code);
    switch (c.kind) {
        case CodeKind::OpenDrawer:
            if (code != "888")
                std::abort();
            break;
        case CodeKind::CloseStation:
            if (code != "0")
                std::abort();
            break;
        case CodeKind::Quantity: {
            // Short, a number, at most 1000, and its text reads back as the same number.
            if (code.empty() || GbkLength(code) >= 6)
                std::abort();
            auto v = ParseFloat(code);
            auto shown = ParseFloat(c.quantity);
            if (!v || *v > 1000 || !shown || *shown != *v)
                std::abort();
            break;
        }
        case CodeKind::IgnoredQuantity: {
            auto v = ParseFloat(code);
            if (!v || !(*v > 1000))
                std::abort();
            break;
        }
        case CodeKind::ScaleLabel:
            if (!IsScaleLabel(code))
                std::abort();
            break;
        case CodeKind::Goods:
            if (code == "888" || code == "0" || IsScaleLabel(code))
                std::abort();
            break;
    }
    if (c.kind != CodeKind::Quantity && !c.quantity.empty())
        std::abort();
    return 0;
}
