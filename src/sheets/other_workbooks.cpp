#include "sheets/other_workbooks.h"

#include "sheets/sheet.h"

namespace pos::sheets {
namespace {

bool StartsWith(std::string_view bytes, std::string_view prefix) {
    return bytes.substr(0, prefix.size()) == prefix;
}

}  // namespace

bool IsOpenDocument(std::string_view bytes) {
    // An OpenDocument package opens with an unpacked entry "mimetype" naming
    // its kind, so that a program can tell without unpacking anything.
    constexpr std::size_t kNameAt = 30;
    return StartsWith(bytes, "PK\x03\x04") && bytes.size() > kNameAt &&
           bytes.substr(kNameAt, 8) == "mimetype" &&
           bytes.substr(0, 200).find("application/vnd.oasis.opendocument.spreadsheet") !=
               std::string_view::npos;
}

void RefuseOpenDocument() {
    throw SheetError(
        "这是 OpenDocument 表格（.ods）文件，读不了，改文件名也没有用。"
        "请在做出它的表格程序里把它另存为“Excel 工作簿（.xlsx）”或 CSV，再选另存的文件。");
}

void RefuseWorkbooksOfOtherKinds(std::string_view bytes) {
    if (IsOpenDocument(bytes))
        RefuseOpenDocument();
    if (StartsWith(bytes, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) {
        throw SheetError(
            "这是旧版 Excel（.xls）文件或加了密码的 Excel 文件，读不了，改文件名也没有用。"
            "请在做出它的表格程序里去掉密码，另存为“Excel 工作簿（.xlsx）”或 CSV，"
            "再选另存的文件。");
    }
}

}  // namespace pos::sheets
