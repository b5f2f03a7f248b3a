/*
 * Saves a file through whole-file replacement and turns its failure into a SheetError whose
 * message names the path and a reason chosen from the error code.
 */
#include "sheets/saved_file.h"

#include <cerrno>

#include "platform/failure_text.h"
#include "platform/file_replacement.h"
#include "sheets/sheet.h"

namespace pos::sheets {
namespace {

std::string ReasonFor(int error) {
    // EFBIG gets its own message advising another disk; every other code goes through
    // FileFailureReason.
    if (error == EFBIG)
        return "文件超过了这个磁盘（或它的文件系统）允许的大小。请换一个磁盘保存。";
    return FileFailureReason(error);
}

}  // namespace

void SaveWholeFile(const std::filesystem::path& file, std::string_view bytes) {
    try {
        ReplaceWholeFile(file, bytes);
    } catch (const FileReplacementError& e) {
        throw SheetError(MessageWithReason("无法保存文件“" + file.string() + "”。",
                                           ReasonFor(e.code().value())));
    }
}

}  // namespace pos::sheets
