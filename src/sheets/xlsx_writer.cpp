/*
 * Turns named sheets of cells into the XML parts of an .xlsx package, zips them in memory, then
 * saves the file in one go. WriteXlsx settles the sheet names and builds these parts:
 * [Content_Types].xml, the package and workbook relationships, the workbook, one style sheet and
 * one worksheet per name, numbered sheet1.xml upward. The part numbers and rId values in these
 * parts must agree with each other. Worksheet walks rows and cells through AppendCell, which
 * writes numbers as <v> values and text as inline strings escaped by AppendXmlText. For anything
 * Excel cannot hold, it throws SheetError naming the sheet, row and column.
 */
#include "sheets/xlsx_writer.h"

#include <charconv>
#include <cstdint>
#include <stdexcept>

#include "sheets/cell_check.h"
#include "sheets/rich_text.h"
#include "sheets/saved_file.h"
#include "sheets/sheet_builder.h"
#include "sheets/sheet_names.h"
#include "sheets/zip_writer.h"

namespace pos::sheets {
namespace {

// Excel's limits: rows, columns, and UTF-16 units of one cell's text.
constexpr std::size_t kMaxRows = 1048576;
// AppendCell and Worksheet compare 0-based indexes with these limits, so index 16383 (column XFD)
// and index 1048575 (row 1048576) are the last ones allowed.
constexpr std::size_t kMaxColumns = 16384;
// Measured by Utf16Units, so a character past U+FFFF counts twice toward this limit.
constexpr std::size_t kMaxCellUnits = 32767;

// Deflate's fastest level: a tenth bigger than its default, a third of its time.
constexpr int kCompression = 1;

constexpr const char* kXmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr const char* kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* kRelNs =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* kPackageRelNs =
    "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr const char* kContentTypePrefix = "application/vnd.openxmlformats-officedocument.";

std::string Where(const std::string& sheet, std::size_t row, std::size_t column) {
    return "工作表“" + sheet + "”" +
           LineMessage(row + 1, "第 " + std::to_string(column + 1) + " 列");
}

// "A", "Z", "AA", … for a 0-based column.
void AppendColumnName(std::string& out, std::size_t column) {
    // Four letters are room enough: AppendCell rejects columns past 16383 before this runs, and
    // the widest column it lets through, XFD, has three.
    char letters[4];
    int n = 0;
    // Bijective base 26, last letter first: column 27 gives c = 28 and letter 27 % 26 = B, then c
    // = 1 and letter A, so the reversed output is AB.
    for (std::size_t c = column + 1; c > 0; c = (c - 1) / 26)
        letters[n++] = static_cast<char>('A' + (c - 1) % 26);
    while (n > 0)
        out += letters[--n];
}

void AppendNumber(std::string& out, std::size_t n) {
    // A 64-bit count has at most 20 digits; to_chars writes no terminator, so only the range up to
    // end is appended.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    out.append(digits, end);
}

std::size_t Utf16Units(const std::string& text) {
    std::size_t units = 0;
    // Counts the bytes that start a character and skips UTF-8 continuation bytes (10xxxxxx); a
    // four-byte lead (0xF0 and up) stands for a surrogate pair. A two-byte é followed by a
    // four-byte emoji gives 1 + 2 = 3.
    for (const char byte : text) {
        const auto b = static_cast<unsigned char>(byte);
        if ((b & 0xC0) != 0x80)
            units += b >= 0xF0 ? 2 : 1;  // a character past U+FFFF is two
    }
    return units;
}

// Text as XML character data. What XML cannot hold (control characters but
// tab and line feed, U+FFFE, U+FFFF) goes as Excel's _xHHHH_ escape, and a
// carriage return too, which XML readers would make a line feed.
void AppendXmlText(std::string& out, const std::string& text, bool attribute) {
    static const char* const kHex = "0123456789ABCDEF";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto b = static_cast<unsigned char>(c);
        // Escaping '>' as well keeps a "]]>" in the text out of the character data; the double
        // quote needs escaping only inside an attribute value.
        switch (c) {
            case '&':
                out += "&amp;";
                continue;
            case '<':
                out += "&lt;";
                continue;
            case '>':
                out += "&gt;";
                continue;
            case '"':
                out += attribute ? "&quot;" : "\"";
                continue;
            default:
                break;
        }
        // A byte below 0x20 becomes two more hex digits, so a carriage return 0x0D gives _x000D_;
        // bytes of multi-byte characters are all 0x80 or above and never land here.
        if (b < 0x20 && c != '\t' && c != '\n') {
            out += "_x00";
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
            out += '_';
        } else if (b == 0xEF && i + 2 < text.size() && text[i + 1] == '\xBF' &&
                   (text[i + 2] == '\xBE' || text[i + 2] == '\xBF')) {
            out += text[i + 2] == '\xBE' ? "_xFFFE_" : "_xFFFF_";
            i += 2;
        } else {
            out += c;
        }
    }
}

bool EdgeIsSpace(const std::string& text) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    // Decides on xml:space="preserve": true when the text starts or ends with a space, tab, line
    // feed or carriage return, false for an empty text.
    return !text.empty() && (space(text.front()) || space(text.back()));
}

void AppendCell(std::string& out, const std::string& sheet, std::size_t row, std::size_t column,
                const Cell& cell) {
    CheckCell(cell);
    // A text cell with no text writes nothing, which is how gaps in a row are left; such cells are
    // not held to the column limit.
    if (!cell.number && cell.text.empty())
        return;
    if (column >= kMaxColumns) {
        throw SheetError(Where(sheet, row, column) +
                         "超出了 .xlsx 的大小（最多 1048576 行、16384 列）。");
    }
    out += "<c r=\"";
    AppendColumnName(out, column);
    AppendNumber(out, row + 1);
    // A cell with no t attribute is numeric; to_chars on the double gives its shortest round-trip
    // form, e.g. 0.1 rather than 0.10000000000000001.
    if (cell.number) {
        out += "\"><v>";
        char digits[32];
        const auto end = std::to_chars(digits, digits + sizeof digits, NumberValue(cell)).ptr;
        out.append(digits, end);
        out += "</v></c>";
        return;
    }
    // The length limit is checked only for text, in UTF-16 units rather than bytes.
    if (Utf16Units(cell.text) > kMaxCellUnits) {
        throw SheetError(Where(sheet, row, column) +
                         "的文字超过 32767 个字符，.xlsx 的一个格子放不下。");
    }
    out += EdgeIsSpace(cell.text) ? "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">"
                                  : "\" t=\"inlineStr\"><is><t>";
    // ProtectExcelEscapes runs first, so the _xHHHH_ escapes AppendXmlText adds afterwards are not
    // passed through it.
    AppendXmlText(out, ProtectExcelEscapes(cell.text), false);
    out += "</t></is></c>";
}

std::string Worksheet(const std::string& name, const std::vector<CellRow>& rows) {
    std::string xml = kXmlHead;
    xml +=
        std::string("<worksheet xmlns=\"") + kMainNs + "\" xmlns:r=\"" + kRelNs + "\"><sheetData>";
    std::string row;
    // One buffer is reused for each row. A row whose cells all came out empty writes no row
    // element, so blank rows past the last row index raise no error.
    for (std::size_t r = 0; r < rows.size(); ++r) {
        row.clear();
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            AppendCell(row, name, r, c, rows[r][c]);
        if (row.empty())
            continue;
        // Checked only after the row's cells are built, so a column error in the same row is
        // thrown first.
        if (r >= kMaxRows) {
            throw SheetError(Where(name, r, 0) +
                             "超出了 .xlsx 的大小（最多 1048576 行、16384 列）。");
        }
        xml += "<row r=\"";
        AppendNumber(xml, r + 1);
        xml += "\">";
        xml += row;
        xml += "</row>";
    }
    return xml + "</sheetData></worksheet>";
}

std::string Relationship(const std::string& id, const std::string& type,
                         const std::string& target) {
    return "<Relationship Id=\"" + id + "\" Type=\"" + kRelNs + "/" + type + "\" Target=\"" +
           target + "\"/>";
}

std::string ContentTypes(std::size_t sheets) {
    std::string xml = kXmlHead;
    xml +=
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>";
    // Each Override names a part by its absolute path in the package; the list must match the
    // entries WriteXlsx adds, sheet1.xml through sheetN.xml.
    auto part = [&](const std::string& name, const char* type) {
        xml += "<Override PartName=\"/" + name + "\" ContentType=\"" + kContentTypePrefix + type +
               "\"/>";
    };
    part("xl/workbook.xml", "spreadsheetml.sheet.main+xml");
    for (std::size_t i = 1; i <= sheets; ++i)
        part("xl/worksheets/sheet" + std::to_string(i) + ".xml", "spreadsheetml.worksheet+xml");
    part("xl/styles.xml", "spreadsheetml.styles+xml");
    return xml + "</Types>";
}

std::string Workbook(const std::vector<std::string>& names) {
    std::string xml = kXmlHead;
    xml += std::string("<workbook xmlns=\"") + kMainNs + "\" xmlns:r=\"" + kRelNs + "\"><sheets>";
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The sheet at index i gets sheetId i + 1 and r:id rId(i + 1), the id
        // WorkbookRelationships gives to worksheets/sheet(i + 1).xml.
        const std::string n = std::to_string(i + 1);
        xml += "<sheet name=\"";
        AppendXmlText(xml, names[i], true);
        xml += "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
    }
    return xml + "</sheets></workbook>";
}

std::string WorkbookRelationships(std::size_t sheets) {
    std::string xml = kXmlHead;
    xml += std::string("<Relationships xmlns=\"") + kPackageRelNs + "\">";
    for (std::size_t i = 1; i <= sheets; ++i) {
        const std::string n = std::to_string(i);
        xml += Relationship("rId" + n, "worksheet", "worksheets/sheet" + n + ".xml");
    }
    // Styles take the id after the last worksheet, so with 2 sheets it is rId3 and never clashes
    // with a sheet's id.
    xml += Relationship("rId" + std::to_string(sheets + 1), "styles", "styles.xml");
    return xml + "</Relationships>";
}

// The one cell format every cell has: Excel's defaults.
std::string Styles() {
    // Cells carry no s attribute, so each one uses cellXfs entry 0, the single format defined
    // here.
    return std::string(kXmlHead) + "<styleSheet xmlns=\"" + kMainNs +
           "\"><fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
           "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
           "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
           "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border>"
           "</borders><cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
           "borderId=\"0\"/></cellStyleXfs><cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" "
           "fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs><cellStyles count=\"1\">"
           "<cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles></styleSheet>";
}

}  // namespace

void WriteXlsx(const std::filesystem::path& file, const std::vector<NamedSheet>& sheets) {
    std::vector<std::string> wanted;
    for (const NamedSheet& s : sheets)
        wanted.push_back(s.name);
    // A workbook holds one sheet at least.
    std::vector<std::string> names = ExcelSheetNames(wanted);
    // Rows for a name with no NamedSheet behind it, as for the Sheet1 added when no names came
    // back.
    const std::vector<CellRow> none;
    if (names.empty())
        names.push_back("Sheet1");

    // Every cell is checked before the old file is touched.
    ZipWriter zip(kCompression);
    // Entries go in this order: [Content_Types].xml, package relationships, workbook, its
    // relationships, styles, then worksheets. Each part is built whole as a string before it is
    // added.
    zip.Add("[Content_Types].xml", ContentTypes(names.size()));
    zip.Add("_rels/.rels", std::string(kXmlHead) + "<Relationships xmlns=\"" + kPackageRelNs +
                               "\">" + Relationship("rId1", "officeDocument", "xl/workbook.xml") +
                               "</Relationships>");
    zip.Add("xl/workbook.xml", Workbook(names));
    zip.Add("xl/_rels/workbook.xml.rels", WorkbookRelationships(names.size()));
    zip.Add("xl/styles.xml", Styles());
    for (std::size_t i = 0; i < names.size(); ++i) {
        zip.Add("xl/worksheets/sheet" + std::to_string(i + 1) + ".xml",
                Worksheet(names[i], i < sheets.size() ? sheets[i].rows : none));
    }
    // The whole archive is in memory before SaveWholeFile replaces the file in one call.
    const std::string bytes = zip.Finish();

    SaveWholeFile(file, bytes);
}

}  // namespace pos::sheets
