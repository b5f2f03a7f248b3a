#include "sheets/xlsx_writer.h"

#include <xlsxwriter.h>

#include <cerrno>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "sheets/cell_check.h"
#include "sheets/file_replacement.h"
#include "sheets/rich_text.h"
#include "sheets/sheet_builder.h"
#include "sheets/sheet_names.h"
#include "sheets/xml_reader.h"
#include "sheets/zip_archive.h"

namespace pos::sheets {
namespace {

// A workbook that was never closed: freed without writing anything.
struct WorkbookFree {
    void operator()(lxw_workbook* workbook) const { lxw_workbook_free(workbook); }
};
using Workbook = std::unique_ptr<lxw_workbook, WorkbookFree>;

std::string Where(const std::string& sheet, std::size_t row, std::size_t column) {
    return "工作表“" + sheet + "”" +
           LineMessage(row + 1, "第 " + std::to_string(column + 1) + " 列");
}

void WriteCell(lxw_worksheet* worksheet, const std::string& sheet, std::size_t row,
               std::size_t column, const Cell& cell) {
    CheckCell(cell);
    if (row >= LXW_ROW_MAX || column >= LXW_COL_MAX) {
        throw SheetError(Where(sheet, row, column) +
                         "超出了 .xlsx 的大小（最多 1048576 行、16384 列）。");
    }
    const auto r = static_cast<lxw_row_t>(row);
    const auto c = static_cast<lxw_col_t>(column);
    lxw_error result = LXW_NO_ERROR;
    if (cell.number)
        result = worksheet_write_number(worksheet, r, c, NumberValue(cell), nullptr);
    else if (!cell.text.empty())
        result = worksheet_write_string(worksheet, r, c, ProtectExcelEscapes(cell.text).c_str(),
                                        nullptr);
    if (result == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED) {
        throw SheetError(Where(sheet, row, column) +
                         "的文字超过 32767 个字符，.xlsx 的一个格子放不下。");
    }
    if (result == LXW_ERROR_MEMORY_MALLOC_FAILED)
        throw std::bad_alloc();
    if (result != LXW_NO_ERROR)
        throw std::runtime_error(std::string("libxlsxwriter: ") + lxw_strerror(result));
}

class IgnoreXml : public XmlHandler {
    void Start(std::string_view, const char**) override {}
    void End(std::string_view) override {}
    void Text(std::string_view) override {}
};

bool EndsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// libxlsxwriter reports success for a workbook whose parts it could not
// write in full (its temporary files hit a full disk): a valid zip of cut-off
// XML. The file is read back, every part unpacked and every XML part parsed
// to its end, before it counts as written.
bool WrittenWhole(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad())
        return false;
    const std::string written = bytes.str();
    try {
        const ZipArchive archive(written, true);
        for (const std::string& name : archive.EntryNames()) {
            IgnoreXml ignore;
            XmlReader reader(ignore, name);
            const bool xml = EndsWith(name, ".xml") || EndsWith(name, ".rels");
            archive.Stream(name, [&](std::string_view piece) {
                if (xml)
                    reader.Feed(piece);
            });
            if (xml)
                reader.Finish();
        }
    } catch (const SheetError&) {
        return false;
    }
    return true;
}

}  // namespace

void WriteXlsx(const std::filesystem::path& file, const std::vector<NamedSheet>& sheets) {
    FileReplacement replacement(file);
    replacement.CloseForOtherWriter();

    Workbook workbook(workbook_new(replacement.TemporaryPath().c_str()));
    if (!workbook)
        throw std::bad_alloc();
    std::vector<std::string> wanted;
    for (const NamedSheet& s : sheets)
        wanted.push_back(s.name);
    const std::vector<std::string> names = ExcelSheetNames(wanted);
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        lxw_worksheet* worksheet = workbook_add_worksheet(workbook.get(), names[i].c_str());
        if (worksheet == nullptr)
            throw std::runtime_error("libxlsxwriter refused the sheet name " + names[i]);
        const std::vector<CellRow>& rows = sheets[i].rows;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            for (std::size_t c = 0; c < rows[r].size(); ++c)
                WriteCell(worksheet, names[i], r, c, rows[r][c]);
        }
    }

    // Closing writes the file, and frees the workbook whatever happens.
    errno = 0;
    const lxw_error closed = workbook_close(workbook.release());
    const int error = errno;
    if (closed == LXW_ERROR_MEMORY_MALLOC_FAILED)
        throw std::bad_alloc();
    if (closed != LXW_NO_ERROR)
        replacement.Fail(error, lxw_strerror(closed));
    if (!WrittenWhole(replacement.TemporaryPath()))
        replacement.Fail(error, "the written file does not read back whole");
    replacement.Commit();
}

}  // namespace pos::sheets
