// CSV reading: the fuzzer's bytes are the whole file. Reading either refuses
// the file with a SheetError or gives UTF-8 cells on growing line numbers;
// what it gives, written with WriteCsv, reads back the same.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/gbk.h"
#include "sheets/sheet_file.h"

using namespace pos;
using namespace pos::sheets;

namespace {

// In memory where the system has it: each written file is synced, which on a
// disk would take most of the fuzzer's time.
std::filesystem::path Base() {
    std::error_code ec;
    return std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                         : std::filesystem::temp_directory_path();
}

const std::filesystem::path& Folder() {
    static const std::filesystem::path dir = [] {
        std::string templ = (Base() / "csv-fuzz-XXXXXX").string();
        if (::mkdtemp(templ.data()) == nullptr)
            std::abort();
        return std::filesystem::path(templ);
    }();
    return dir;
}

struct RemoveFolder {
    ~RemoveFolder() {
        std::error_code ec;
        std::filesystem::remove_all(Folder(), ec);
    }
} removeFolder;

bool IsBlank(const std::string& text) {
    return text.find_first_not_of(" \t") == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    double lastShare = 0;
    Sheet sheet;
    try {
        sheet = ReadCsv(bytes, [&](double share) {
            if (share < lastShare || share > 1)
                std::abort();
            lastShare = share;
            return true;
        });
    } catch (const SheetError&) {
        return 0;
    }
    if (sheet.rows.empty() || lastShare != 1)
        std::abort();
    std::size_t lastLine = 0;
    std::vector<CellRow> rows;
    for (const SheetRow& row : sheet.rows) {
        if (row.line <= lastLine)
            std::abort();
        lastLine = row.line;
        bool blank = true;
        CellRow cells;
        for (const std::string& cell : row.cells) {
            if (!IsValidUtf8(cell))
                std::abort();
            blank = blank && IsBlank(cell);
            cells.push_back(Cell{cell, false});
        }
        if (blank)
            std::abort();
        rows.push_back(std::move(cells));
    }

    const std::filesystem::path file = Folder() / "sheet.csv";
    WriteCsv(file, rows);
    const Sheet back = ReadSheetFile(file);
    if (back.rows.size() != sheet.rows.size())
        std::abort();
    for (std::size_t i = 0; i < back.rows.size(); ++i) {
        if (back.rows[i].cells != sheet.rows[i].cells)
            std::abort();
    }
    return 0;
}
