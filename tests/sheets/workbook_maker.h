/*
 * Builds .xlsx bytes in memory in the layout spreadsheet writers use, for the reader tests.
 * MakeWorkbook numbers the sheets from 1 and ties each one together three ways: the n-th <sheet>
 * in workbook.xml has sheetId n and r:id "rIdn", the workbook's relationships map "rIdn" to
 * worksheets/sheetn.xml, and that part wraps the caller's rows and any merges. Shared strings get
 * a part and a relationship only when given. InlineRow makes row text for MadeWorksheet::rows;
 * names, rows and strings are pasted in without escaping, so callers pass them as ready XML.
 */
#pragma once

// Workbooks as the writers of spreadsheets lay them out: the package's and the
// workbook's relationships, named worksheets and, where given, shared strings
// and merged cells. The rows are <row> elements as a writer puts them.
#include <string>
#include <utility>
#include <vector>

#include "sheets/zip_maker.h"

namespace pos::test {

struct MadeWorksheet {
    std::string name;
    std::string rows;         // <row …>…</row> elements
    std::string merged = "";  // <mergeCell ref="G1:I1"/> elements
};

inline std::string MakeWorkbook(const std::vector<MadeWorksheet>& sheets,
                                const std::string& sharedStrings = "") {
    const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const std::string packageRel = "http://schemas.openxmlformats.org/package/2006/relationships";
    auto relationship = [&](const std::string& id, const std::string& type,
                            const std::string& target) {
        // The type is the relationship namespace plus a short name, so "worksheet" becomes
        // …/relationships/worksheet.
        return "<Relationship Id=\"" + id + "\" Type=\"" + rel + "/" + type + "\" Target=\"" +
               target + "\"/>";
    };
    std::string listed;
    std::string relationships;
    ZipEntries worksheets;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        listed +=
            "<sheet name=\"" + sheets[i].name + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        relationships += relationship("rId" + n, "worksheet", "worksheets/sheet" + n + ".xml");
        worksheets.push_back(
            {"xl/worksheets/sheet" + n + ".xml",
             "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\"" +
                 main + "\" xmlns:r=\"" + rel + "\"><sheetData>" + sheets[i].rows + "</sheetData>" +
                 (sheets[i].merged.empty() ? ""
                                           : "<mergeCells>" + sheets[i].merged + "</mergeCells>") +
                 "</worksheet>"});
    }
    // "rIdS" cannot clash with the numbered "rIdn" ids of the sheets.
    if (!sharedStrings.empty())
        relationships += relationship("rIdS", "sharedStrings", "sharedStrings.xml");
    // The content types part is only an empty <Types/>.
    ZipEntries entries = {
        {"[Content_Types].xml", "<Types/>"},
        {"_rels/.rels", "<Relationships xmlns=\"" + packageRel + "\">" +
                            relationship("rId1", "officeDocument", "xl/workbook.xml") +
                            "</Relationships>"},
        {"xl/workbook.xml", "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel + "\"><sheets>" +
                                listed + "</sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships xmlns=\"" + packageRel + "\">" + relationships + "</Relationships>"},
    };
    // Worksheets follow the four package parts in the zip; shared strings, when given, come last.
    entries.insert(entries.end(), worksheets.begin(), worksheets.end());
    if (!sharedStrings.empty())
        entries.push_back(
            {"xl/sharedStrings.xml", "<sst xmlns=\"" + main + "\">" + sharedStrings + "</sst>"});
    return MakeZip(entries);
}

// A row of inline string cells, as streaming writers put text: "A1"… on row `r`.
inline std::string InlineRow(int r, const std::vector<std::string>& texts) {
    std::string row = "<row r=\"" + std::to_string(r) + "\">";
    for (std::size_t c = 0; c < texts.size(); ++c) {
        // An empty text writes no <c> at all, so that column is a gap and later cells keep their
        // letters.
        if (texts[c].empty())
            continue;
        // The column letter is 'A' plus the index, one letter each: the first text is A, the third
        // C.
        row += "<c r=\"" + std::string(1, static_cast<char>('A' + c)) + std::to_string(r) +
               "\" t=\"inlineStr\"><is><t>" + texts[c] + "</t></is></c>";
    }
    return row + "</row>";
}

}  // namespace pos::test
