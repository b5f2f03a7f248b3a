/*
 * Reads one worksheet of an .xlsx workbook held in memory. It refuses bytes that are not a zip
 * package, opens the archive, finds the parts and picks the worksheet by name. It then reads the
 * shared strings and streams the worksheet's XML through WorksheetHandler into a SheetBuilder.
 * Progress is the share of both parts' unpacked bytes read so far, kept in one variable that the
 * handler reads at each row end.
 */
#include "sheets/xlsx_reader.h"

#include "sheets/other_workbooks.h"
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
    RefuseWorkbooksOfOtherKinds(bytes);
    // These are the two zip signatures: a local file header, or the end record of an archive with
    // no entries.
    if (StartsWith(bytes, "PK\x03\x04") || StartsWith(bytes, "PK\x05\x06"))
        return;
    if (bytes.empty())
        throw SheetError("文件是空的，里面没有任何内容。");
    throw SheetError(
        "这不是 .xlsx 文件（Excel 工作簿）。如果它是 CSV 文本，请让文件名以 .csv 结尾再选它。");
}

const XlsxWorksheet& ChooseWorksheet(const XlsxParts& parts, const std::string& name) {
    // An empty name picks the first worksheet; FindXlsxParts never returns an empty list.
    if (name.empty())
        return parts.worksheets.front();
    for (const XlsxWorksheet& sheet : parts.worksheets) {
        if (sheet.name == name)
            return sheet;
    }
    // An unknown name is refused with the list of names the workbook has, in its order.
    std::string listed;
    for (const XlsxWorksheet& sheet : parts.worksheets)
        listed += (listed.empty() ? "“" : "、“") + sheet.name + "”";
    throw SheetError("这个工作簿里没有名为“" + name + "”的工作表；它有 " + listed + "。");
}

}  // namespace

Sheet ReadXlsx(std::string_view bytes, const SheetProgress& progress,
               const std::string& sheetName) {
    RefuseWhatIsNoZip(bytes);
    const ZipArchive archive(bytes);
    // An OpenDocument package whose "mimetype" is not where it belongs.
    if (archive.EntrySize("content.xml") && !archive.EntrySize("[Content_Types].xml"))
        RefuseOpenDocument();
    const XlsxParts parts = FindXlsxParts(archive);
    const XlsxWorksheet& worksheet = ChooseWorksheet(parts, sheetName);
    if (!archive.EntrySize(worksheet.part))
        ThrowDamagedXlsx("no worksheet " + worksheet.part);

    // Progress runs over the unpacked bytes of the strings and the sheet.
    const double total =
        static_cast<double>(
            (parts.sharedStrings.empty() ? 0 : archive.EntrySize(parts.sharedStrings).value_or(0)) +
            *archive.EntrySize(worksheet.part)) +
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
    XmlReader reader(handler, worksheet.part);
    archive.Stream(worksheet.part, [&](std::string_view piece) {
        // The count rises before Feed, so rows ending in this piece report it as already read.
        read += static_cast<double>(piece.size());
        shareRead = read / total;
        reader.Feed(piece);
    });
    reader.Finish();
    Sheet sheet = builder.Finish();
    // The builder has already dropped blank rows, so a sheet with only blank rows is also refused
    // here.
    if (sheet.rows.empty())
        throw SheetError("工作表“" + worksheet.name + "”是空的，里面没有任何内容。");
    sheet.name = worksheet.name;
    for (const XlsxWorksheet& each : parts.worksheets)
        sheet.sheetNames.push_back(each.name);
    return sheet;
}

}  // namespace pos::sheets
