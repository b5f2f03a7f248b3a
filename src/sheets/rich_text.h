#pragma once

#include <string>
#include <string_view>

namespace pos::sheets {

// The text of a shared string (<si>) or an inline string (<is>): plain <t>,
// or rich-text runs <r><t>, joined; phonetic guides (<rPh>) left out, and
// the _xHHHH_ escapes Excel writes for control characters decoded.
class RichText {
public:
    void Start(std::string_view name);
    void End(std::string_view name);
    void Text(std::string_view text);
    // The text so far, and a fresh start.
    std::string Take();
    void Clear();

private:
    std::string text_;
    int phoneticDepth_ = 0;
    bool inText_ = false;
};

// Decodes _xHHHH_ (a UTF-16 unit in hex) as Excel does; other text unchanged.
std::string DecodeExcelEscapes(std::string text);

// Text whose own "_xHHHH_" would be read as an escape, with its "_" escaped
// (_x005F_), so Excel and ReadXlsx give back the text as it was.
std::string ProtectExcelEscapes(const std::string& text);

}  // namespace pos::sheets
