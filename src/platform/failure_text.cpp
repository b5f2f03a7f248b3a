/*
 * Builds the Chinese texts of station failure messages: a detail line carrying the system's own
 * words, a fixed message with a reason below it, and an errno turned into its cause and remedy.
 */
#include "platform/failure_text.h"

#include <cerrno>

namespace pos {

std::string DetailLine(std::string_view detail) {
    // An empty detail gives the empty text, so callers can append the result unconditionally.
    if (detail.empty())
        return {};
    return "\n（详细信息：" + std::string(detail) + "）";
}

std::string MessageWithReason(std::string_view message, std::string_view reason) {
    std::string text(message);
    if (!reason.empty())
        text += "\n" + std::string(reason);
    return text;
}

std::string FileFailureReason(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
            return "没有权限。运行本程序的用户必须能读写该文件及其所在的文件夹，请检查它们的权限和"
                   "所"
                   "有者，然后再试。";
        case ENOSPC:
        case EDQUOT:
            return "磁盘已满。请删除磁盘上不需要的文件，腾出空间后再试。";
        case EROFS:
            return "磁盘是只读的。请检查该磁盘是否被设为只读，然后再试。";
        case ENOENT:
        case ENOTDIR:
            return "文件或它所在的文件夹不存在。请检查该路径，然后再试。";
        case EISDIR:
            return "这是一个文件夹，不是文件。请把它移走，然后再试。";
        case EIO:
            return "磁盘读写出错。请检查磁盘，然后再试；如果反复出现，请联系维护人员。";
        case EBUSY:
        case ETXTBSY:
            return "文件正被其他程序占用。请关闭使用它的程序，然后再试。";
        case EMFILE:
        case ENFILE:
            return "系统打开的文件太多。请关闭其他程序，然后再试。";
        // Related errnos share one text; any errno not listed here, 0 included, gets the general
        // advice to check the file and its folder.
        default:
            return "请检查该文件及其所在的文件夹，然后再试。";
    }
}

}  // namespace pos
