#include "sheets/xlsx_reader.h"

#include "sheets/shared_strings.h"
#include "sheets/sheet_builder.h"
#include "sheets/worksheet_handler.h"
#include "sheets/xlsx_parts.h"
#include "sheets/xml_reader.h"
#include "sheets/zip_archive.h"

namespace pos::sheets {
namespace {

bool StartsWith(std::string_view bytes, std::string_view prefix) {
    return bytes.substr(0, prefix.size()) == prefix;
}

void RefuseWhatIsNoZip(std::string_view bytes) {
    if (StartsWith(bytes, "PK\x03\x04") || StartsWith(bytes, "PK\x05\x06"))
        return;
    if (StartsWith(bytes, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) {
        throw SheetError(
            "这是旧版 Excel（.xls）或加了密码的 Excel 文件，读不了。"
            "请在 Excel 里去掉密码，另存为 .xlsx 后再选它。");
    }
    if (bytes.empty())
        throw SheetError("文件是空的，里面没有任何内容。");
    throw SheetError(
        "这不是 .xlsx 文件（Excel 工作簿）。如果它是 CSV 文本，请让文件名以 .csv 结尾再选它。");
}

}  // namespace

Sheet ReadXlsx(std::string_view bytes, const SheetProgress& progress) {
    RefuseWhatIsNoZip(bytes);
    const ZipArchive archive(bytes);
    const XlsxParts parts = FindXlsxParts(archive);
    if (!archive.EntrySize(parts.worksheet))
        ThrowDamagedXlsx("no worksheet " + parts.worksheet);

    // Progress runs over the unpacked bytes of the strings and the sheet.
    const double total =
        static_cast<double>(
            (parts.sharedStrings.empty() ? 0 : archive.EntrySize(parts.sharedStrings).value_or(0)) +
            *archive.EntrySize(parts.worksheet)) +
        1.0;
    double read = 0;
    double shareRead = 0;
    const std::vector<std::string> sharedStrings =
        ReadSharedStrings(archive, parts.sharedStrings, [&](std::size_t n) {
            read += static_cast<double>(n);
            shareRead = read / total;
        });

    SheetBuilder builder(progress);
    WorksheetHandler handler(builder, sharedStrings, shareRead);
    XmlReader reader(handler, parts.worksheet);
    archive.Stream(parts.worksheet, [&](std::string_view piece) {
        read += static_cast<double>(piece.size());
        shareRead = read / total;
        reader.Feed(piece);
    });
    reader.Finish();
    Sheet sheet = builder.Finish();
    if (sheet.rows.empty())
        throw SheetError("第一个工作表是空的，里面没有任何内容。");
    return sheet;
}

}  // namespace pos::sheets
