#pragma once

#include <string>

namespace pos {

// What Enter in the code field does with the text, before any database lookup.
enum class CodeKind {
    OpenDrawer,       // "888"
    CloseStation,     // "0"
    Quantity,         // a short number up to 1000: the quantity of the next line
    IgnoredQuantity,  // a short number above 1000: nothing happens, the text stays
    ScaleLabel,       // a label printed by the scale, looked up by its first 7 characters
    Goods,            // anything else: a goods id, code or extra barcode
};

struct CodeClassification {
    CodeKind kind = CodeKind::Goods;
    std::string quantity;  // for Quantity: the shortest text of the number
};

// The decision alone, so it can be tested without a desk or a database. A short
// number is under 4 GBK bytes, or under 6 with a point in it, and must read as a
// number; a short text that does not is looked up as a code.
CodeClassification ClassifyCode(const std::string& code);

// A code of 13 characters beginning "99": a label printed by the scale.
bool IsScaleLabel(const std::string& code);

}  // namespace pos
