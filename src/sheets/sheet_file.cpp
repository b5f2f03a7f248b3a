/*
 * Reads a sheet file whole into memory, refusing anything that is not a regular file of at most
 * 512 MiB, and hands the bytes to the xlsx or CSV reader by the file's extension. Writing picks
 * the xlsx or CSV writer by the same test. Every refusal while reading is a SheetError naming the
 * path.
 */
#include "sheets/sheet_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

#include "platform/failure_text.h"

namespace pos::sheets {
namespace {

// Far above a goods list or a year of sales; a file beyond it is a mistake.
constexpr off_t kMaxFileBytes = 512 << 20;

struct FdCloser {
    int fd;
    // Closes the descriptor on every way out of ReadWholeFile, including the throws from
    // RefuseFile.
    ~FdCloser() { ::close(fd); }
};

[[noreturn]] void RefuseFile(const std::filesystem::path& file, const std::string& reason) {
    throw SheetError(MessageWithReason("无法读取文件“" + file.string() + "”。", reason));
}

std::string ReadWholeFile(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        RefuseFile(file, FileFailureReason(errno));
    FdCloser closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        RefuseFile(file, FileFailureReason(errno));
    // A folder is reported with the system's text for EISDIR; other kinds that are not regular
    // files, such as pipes or devices, get a message asking for a CSV or .xlsx file.
    if (S_ISDIR(info.st_mode))
        RefuseFile(file, FileFailureReason(EISDIR));
    if (!S_ISREG(info.st_mode))
        RefuseFile(file, "这不是一个普通文件。请选一个 CSV 或 .xlsx 文件。");
    if (info.st_size > kMaxFileBytes)
        RefuseFile(file, "文件超过 512 MiB，不是商品或销售表格。");
    // The buffer is sized from fstat, so bytes appended after that call are not read.
    std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        // A read interrupted by a signal is retried rather than reported.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            RefuseFile(file, FileFailureReason(errno));
        if (n == 0)
            break;  // shrank while read: what is there is the file
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return bytes;
}

}  // namespace

bool IsXlsxFile(const std::filesystem::path& file) {
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".xlsx";
}

Sheet ReadSheetFile(const std::filesystem::path& file, const SheetProgress& progress,
                    const std::string& sheetName) {
    const std::string bytes = ReadWholeFile(file);
    return IsXlsxFile(file) ? ReadXlsx(bytes, progress, sheetName) : ReadCsv(bytes, progress);
}

void WriteSheetFile(const std::filesystem::path& file, const std::vector<NamedSheet>& sheets,
                    CsvEncoding encoding) {
    if (IsXlsxFile(file)) {
        WriteXlsx(file, sheets);
        return;
    }
    WriteCsv(file, sheets.empty() ? std::vector<CellRow>{} : sheets.front().rows, encoding);
}

}  // namespace pos::sheets
