/*
 * Reads the entries of an .xlsx held in memory through libzip, turning libzip failures into the
 * damaged-file SheetError of ThrowDamagedXlsx. The constructor opens a read-only archive over the
 * caller's bytes. EntrySize looks entries up without regard to case, and Stream unpacks one entry
 * in chunks to a sink. Stream holds the data it reads against both the header's size and
 * kMaxEntryBytes.
 */
#include "sheets/zip_archive.h"

#include <zip.h>

#include <vector>

#include "platform/failure_text.h"
#include "sheets/sheet.h"

namespace pos::sheets {
namespace {

// Each Stream call holds one buffer of this size, so the sink gets at most 64 KiB per call.
constexpr std::size_t kChunkBytes = 64u << 10;

struct FileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

std::string ZipErrorText(int code) {
    // A throwaway zip_error_t turns a bare libzip code, as zip_fclose returns, into its message.
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

}  // namespace

void ThrowDamagedXlsx(std::string_view detail) {
    throw SheetError(
        "这个 .xlsx 文件已损坏或不完整，读不了。请在 Excel 里打开它，另存为新的 .xlsx "
        "文件后再选它。" +
        DetailLine(detail));
}

void ZipArchive::Discard::operator()(zip* archive) const {
    zip_discard(archive);
}

ZipArchive::ZipArchive(std::string_view bytes, bool strict) {
    zip_error_t error;
    zip_error_init(&error);
    // Flag 0 leaves the bytes to the caller: libzip never frees them, which is why they must
    // outlive the archive.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (source == nullptr) {
        zip_error_fini(&error);
        // A buffer source that cannot be made is taken as lack of memory.
        throw std::bad_alloc();
    }
    zip_t* archive =
        zip_open_from_source(source, ZIP_RDONLY | (strict ? ZIP_CHECKCONS : 0), &error);
    if (archive == nullptr) {
        // The source is still ours when opening failed.
        zip_source_free(source);
        const std::string detail = zip_error_strerror(&error);
        zip_error_fini(&error);
        ThrowDamagedXlsx(detail);
    }
    zip_error_fini(&error);
    archive_.reset(archive);
}

ZipArchive::~ZipArchive() = default;

std::optional<std::uint64_t> ZipArchive::EntrySize(const std::string& name) const {
    zip_stat_t stat;
    zip_stat_init(&stat);
    // A missing entry is not an error here; the caller decides what it means.
    if (zip_stat(archive_.get(), name.c_str(), ZIP_FL_NOCASE, &stat) != 0)
        return std::nullopt;
    if ((stat.valid & ZIP_STAT_SIZE) == 0)
        ThrowDamagedXlsx(name + ": no size");
    return stat.size;
}

void ZipArchive::Stream(const std::string& name,
                        const std::function<void(std::string_view)>& sink) const {
    const std::optional<std::uint64_t> size = EntrySize(name);
    if (!size)
        ThrowDamagedXlsx(name + ": missing");
    // Too large gets its own message rather than the damaged-file one, and is refused before
    // anything is unpacked.
    if (*size > kMaxEntryBytes) {
        throw SheetError("这个 .xlsx 文件里的 " + name +
                         " 解压后超过 512 MiB，不是商品或销售表格，不读它。");
    }
    std::unique_ptr<zip_file_t, FileCloser> file(
        zip_fopen(archive_.get(), name.c_str(), ZIP_FL_NOCASE));
    if (!file)
        ThrowDamagedXlsx(name + ": " + zip_strerror(archive_.get()));
    std::vector<char> buffer(kChunkBytes);
    std::uint64_t total = 0;
    for (;;) {
        const zip_int64_t got = zip_fread(file.get(), buffer.data(), buffer.size());
        if (got < 0)
            ThrowDamagedXlsx(name + ": " + zip_file_strerror(file.get()));
        if (got == 0)
            break;
        total += static_cast<std::uint64_t>(got);
        // The header's size may lie; the data itself may not run on.
        if (total > *size || total > kMaxEntryBytes)
            ThrowDamagedXlsx(name + ": longer than its header says");
        // The sink receives chunks before the entry's end is reached and checked, so it may
        // already hold data when a later check throws.
        sink(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    }
    // A header claiming 1000 bytes whose data stops at 900 ends here.
    if (total != *size)
        ThrowDamagedXlsx(name + ": shorter than its header says");
    // Released first so FileCloser does not close the file twice; the close's own result, a libzip
    // code, is checked.
    const int closed = zip_fclose(file.release());
    if (closed != 0)
        ThrowDamagedXlsx(name + ": " + ZipErrorText(closed));
}

std::vector<std::string> ZipArchive::EntryNames() const {
    std::vector<std::string> names;
    const zip_int64_t count = zip_get_num_entries(archive_.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive_.get(), static_cast<zip_uint64_t>(i), 0);
        if (name == nullptr)
            ThrowDamagedXlsx(zip_strerror(archive_.get()));
        names.emplace_back(name);
    }
    return names;
}

}  // namespace pos::sheets
