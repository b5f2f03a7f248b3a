// .xlsx reading. Input that starts with "PK" is the whole file; any other is
// split at NUL bytes into a worksheet, shared strings, a workbook and its
// relationships, packed (stored, so the XML itself gets fuzzed) into a zip.
// Reading either refuses with a SheetError or gives UTF-8 cells.
#include <zip.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/gbk.h"
#include "fuzz_input.h"
#include "sheets/xlsx_reader.h"

using namespace pos;
using namespace pos::sheets;

namespace {

std::string StoredZip(const std::vector<std::string>& fields) {
    static const char* const kNames[] = {"xl/worksheets/sheet1.xml", "xl/sharedStrings.xml",
                                         "xl/workbook.xml", "xl/_rels/workbook.xml.rels"};
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (out == nullptr)
        std::abort();
    zip_t* archive = zip_open_from_source(out, ZIP_TRUNCATE, &error);
    if (archive == nullptr)
        std::abort();
    zip_source_keep(out);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i >= 1 && fields[i].empty())
            continue;  // without them, the usual names are read
        zip_source_t* in = zip_source_buffer(archive, fields[i].data(), fields[i].size(), 0);
        const zip_int64_t index = zip_file_add(archive, kNames[i], in, ZIP_FL_OVERWRITE);
        if (in == nullptr || index < 0)
            std::abort();
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    if (zip_close(archive) != 0)
        std::abort();
    std::string bytes;
    zip_stat_t stat;
    if (zip_source_stat(out, &stat) != 0 || zip_source_open(out) != 0)
        std::abort();
    bytes.resize(stat.size);
    if (zip_source_read(out, bytes.data(), bytes.size()) != static_cast<zip_int64_t>(bytes.size()))
        std::abort();
    zip_source_close(out);
    zip_source_free(out);
    zip_error_fini(&error);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.rfind("PK", 0) != 0)
        bytes = StoredZip(fuzz::SplitFields(data, size, 4));
    Sheet sheet;
    try {
        sheet = ReadXlsx(bytes);
    } catch (const SheetError&) {
        return 0;
    }
    if (sheet.rows.empty())
        std::abort();
    for (const SheetRow& row : sheet.rows) {
        if (row.line < 1 || row.cells.empty())
            std::abort();
        for (const std::string& cell : row.cells) {
            if (!IsValidUtf8(cell))
                std::abort();
        }
    }
    return 0;
}
