#include "sheets/csv_writer.h"

#include <algorithm>
#include <stdexcept>

#include "common/gbk.h"
#include "sheets/cell_check.h"
#include "sheets/saved_file.h"
#include "sheets/sheet_builder.h"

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

[[noreturn]] void RefuseWhatGbkLacks(const std::vector<CellRow>& rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (const Cell& cell : rows[i]) {
            const std::string lacking = FirstCharacterGbkLacks(cell.text);
            if (!lacking.empty())
                throw SheetError(LineMessage(
                    i + 1, "“" + cell.text + "”里有 GBK 编码没有的字符“" + lacking +
                               "”，不能写成 GBK 的 CSV 文件。请改用 UTF-8 的 CSV 或 .xlsx。"));
        }
    }
    throw std::logic_error("GBK lacks a character no cell holds");
}

}  // namespace

void WriteCsv(const std::filesystem::path& file, const std::vector<CellRow>& rows,
              CsvEncoding encoding) {
    std::string out = encoding == CsvEncoding::Utf8 ? "\xEF\xBB\xBF" : "";
    for (const CellRow& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            CheckCell(row[i]);
            if (i > 0)
                out += ',';
            AppendCell(out, row[i]);
        }
        out += "\r\n";
    }
    if (encoding == CsvEncoding::Gbk) {
        std::string gbk = ToGbk(out);
        // ToGbk writes "?" for what GBK lacks: more of them than the text had tells.
        if (std::count(gbk.begin(), gbk.end(), '?') != std::count(out.begin(), out.end(), '?'))
            RefuseWhatGbkLacks(rows);
        out = std::move(gbk);
    }
    SaveWholeFile(file, out);
}

}  // namespace pos::sheets
