#include "sheets/csv_writer.h"

#include "sheets/cell_check.h"
#include "sheets/file_replacement.h"

namespace pos::sheets {
namespace {

// Quoted where a reader would otherwise split, join or trim it. A tab is
// quoted too: outside quotes in the first row it would make the file read as
// tab separated.
bool NeedsQuotes(const std::string& text) {
    if (text.find_first_of(",\"\r\n\t") != std::string::npos)
        return true;
    return !text.empty() && (text.front() == ' ' || text.back() == ' ');
}

void AppendCell(std::string& out, const Cell& cell) {
    if (cell.number || !NeedsQuotes(cell.text)) {
        out += cell.text;
        return;
    }
    out += '"';
    for (char c : cell.text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

}  // namespace

void WriteCsv(const std::filesystem::path& file, const std::vector<CellRow>& rows) {
    std::string out = "\xEF\xBB\xBF";
    for (const CellRow& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            CheckCell(row[i]);
            if (i > 0)
                out += ',';
            AppendCell(out, row[i]);
        }
        out += "\r\n";
    }
    FileReplacement replacement(file);
    replacement.Write(out);
    replacement.Commit();
}

}  // namespace pos::sheets
