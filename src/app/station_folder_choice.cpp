/*
 * Picks the settings folder, checks that a folder holds a station by its database files, and
 * enters it. When something is missing or the change of directory fails, an error box says why.
 */
#include "app/station_folder_choice.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "data/connection.h"
#include "data/ini_file.h"
#include "platform/failure_text.h"
#include "platform/message_boxes.h"

namespace pos {
namespace {

namespace fs = std::filesystem;

// The folder as it is typed in a terminal: quoted when the shell would split
// or expand it.
std::string ShellWord(const std::string& text) {
    // Plain text uses only letters, digits and a few characters the shell leaves alone. Anything
    // else, empty text included, is wrapped in single quotes, with each quote written as '\''; so
    // "my pos" becomes 'my pos'.
    const bool plain = !text.empty() && text.find_first_not_of(
                                            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                            "0123456789/._-+,:@%") == std::string::npos;
    if (plain)
        return text;
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

fs::path ChooseSettingsFolder(const fs::path& programDir, const fs::path& stationDir) {
    std::error_code ec;
    // The error_code overload makes an unreadable or missing file count as absent instead of
    // throwing.
    if (fs::is_regular_file(FindSettingsFile(programDir), ec))
        return programDir;
    return stationDir;
}

bool HoldsStation(const fs::path& dir) {
    std::error_code ec;
    // A folder that cannot be listed, or an error part way through, ends the loop and gives false.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = data::FoldCase(it->path().filename().string());
        if (name == "lxdata.mdb" || name == "j3001997.mdb")
            return true;
    }
    return false;
}

std::string NoStationFolderText(const fs::path& dir) {
    const std::string word = ShellWord(dir.string());
    return "在 " + dir.string() +
           " 没有收银站文件夹（找不到 LXdata.mdb 或 J3001997.mdb）。\n"
           "请先在终端里运行下面的命令创建它：\n"
           "    pos-setup " +
           word +
           "\n"
           "接小票打印机时改用：\n"
           "    pos-setup " +
           word +
           " --printer /dev/usb/lp0\n"
           "然后再启动本程序。";
}

bool EnterStationFolder(const fs::path& dir, MessageBoxes& boxes) {
    if (!HoldsStation(dir)) {
        boxes.Error("错误", NoStationFolderText(dir));
        return false;
    }
    if (::chdir(dir.c_str()) != 0) {
        // errno is saved at once, before building the message can change it.
        const int error = errno;
        boxes.Error("错误", "无法进入收银站文件夹 " + dir.string() + "：" +
                                FileFailureReason(error) + DetailLine(std::strerror(error)));
        return false;
    }
    return true;
}

}  // namespace pos
