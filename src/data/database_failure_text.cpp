/*
 * Turns database failures into messages for the people at the till. A file is named by its role,
 * found by comparing its file name without regard to case. A missing or damaged file gets restore
 * advice that depends on which file it is. EngineFailureText chooses its text by the primary
 * result code and appends the engine's words through DetailLine, adding the statement only where a
 * maintainer must act. ProgramFaultText does the same for faults in the program itself.
 */
#include "data/database_failure_text.h"

#include <sqlite3.h>

#include "data/connection.h"
#include "platform/failure_text.h"

namespace pos::data {
namespace {

namespace fs = std::filesystem;

// Names compare without regard to case, as the station finds its files.
bool Named(const fs::path& file, std::string_view name) {
    // Only the last path component is compared, so "/srv/pos/LXDATA.MDB" counts as the sales file.
    return FoldCase(file.filename().string()) == FoldCase(name);
}

bool IsSalesFile(const fs::path& file) {
    return Named(file, "LXdata.mdb");
}

bool IsGoodsFile(const fs::path& file) {
    return Named(file, "J3001997.mdb");
}

bool IsSalesCopy(const fs::path& file) {
    // The copy's name with ".partial" added counts as the copy too.
    return Named(file, kSalesCopyFileName) ||
           Named(file, std::string(kSalesCopyFileName) + ".partial");
}

// The file with the journal files the engine may keep beside it: moved away
// together, or a stale journal would be played into the restored file.
std::string WithJournals(const fs::path& file) {
    const std::string name = file.filename().string();
    // For LXdata.mdb this gives "LXdata.mdb、LXdata.mdb-wal、LXdata.mdb-shm", naming all three files
    // to move away.
    return name + "、" + name + "-wal、" + name + "-shm";
}

}  // namespace

std::string DatabaseFileTitle(const fs::path& file) {
    if (file.empty())
        return "数据库文件";
    // The checks run in order, and a file that matches none keeps the generic title.
    const char* kind = IsSalesFile(file)   ? "销售数据文件"
                       : IsGoodsFile(file) ? "商品数据文件"
                       : IsSalesCopy(file) ? "销售数据副本"
                                           : "数据库文件";
    return std::string(kind) + " " + file.string();
}

std::string RestoreAdvice(const fs::path& file) {
    if (IsSalesFile(file)) {
        // The copy is looked for in the sales file's own folder. A check that fails counts as no
        // copy and picks the advice without one.
        const fs::path copy = file.parent_path() / kSalesCopyFileName;
        std::error_code ec;
        if (!fs::is_regular_file(copy, ec)) {
            return "没有找到上次正常退出时保存的副本 " + copy.string() +
                   "（本程序每次正常退出时才保存它）。请用你另外保存的备份替换 " +
                   file.filename().string() + "，或联系维护人员。";
        }
        return "上次正常退出时的副本保存在 " + copy.string() + "：退出本程序，把 " +
               WithJournals(file) + " 中存在的文件改名保存，再把 " + kSalesCopyFileName +
               " 复制为 " + file.filename().string() +
               "，然后重新启动本程序。上次退出之后结算的销售不在副本中。";
    }
    if (IsGoodsFile(file)) {
        return "商品数据没有自动副本：退出本程序，把 " + WithJournals(file) +
               " 中存在的文件改名保存，再把你备份的 " + file.filename().string() + " 复制到 " +
               file.parent_path().string() + "，然后重新启动本程序。";
    }
    return "请用该文件的备份替换它，然后再试。";
}

std::string EngineFailureText(int resultCode, const fs::path& file, std::string_view engineText,
                              std::string_view statement) {
    const std::string title = DatabaseFileTitle(file);
    std::string text;
    bool forMaintainer = false;
    // The low byte is the primary code, so extended codes such as SQLITE_IOERR_WRITE or
    // SQLITE_READONLY_DBMOVED fall into their family's case.
    switch (resultCode & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            text = title + " 已损坏或不是数据库文件。" + RestoreAdvice(file);
            break;
        case SQLITE_FULL:
            text = "磁盘已满，" + title +
                   " 写不进去，刚才的操作没有完成。请删除磁盘上不需要的文件，腾出空间后再试。";
            break;
        case SQLITE_READONLY:
            text = title +
                   " 是只读的，写不进去。运行本程序的用户必须能写入该文件及其所在的文件夹：请检查它"
                   "们的权限和所有者，然后重新启动本程序。";
            break;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_PROTOCOL:
            text = title +
                   " 正被其他程序使用，刚才的操作没有完成。请关闭正在使用该文件的其他程序（例如数据"
                   "库工具），然后再试。";
            break;
        case SQLITE_CANTOPEN:
            text =
                "无法打开" + title +
                "。请检查该文件是否存在，运行本程序的用户能否读写该文件及其所在的文件夹，然后重新"
                "启动本程序。";
            break;
        case SQLITE_IOERR:
            text = "读写" + title +
                   " 时磁盘出错，刚才的操作没有完成。请检查磁盘是否已满、已拔出或有故障，然后再试；"
                   "如果反复出现，请联系维护人员。";
            break;
        case SQLITE_PERM:
        case SQLITE_AUTH:
            text = "没有访问" + title + " 的权限。请检查该文件的权限，然后重新启动本程序。";
            break;
        case SQLITE_NOMEM:
            text = "内存不足，对" + title + " 的操作没有完成。请关闭其他程序，然后再试。";
            break;
        case SQLITE_TOOBIG:
            text = "要写入" + title + " 的数据太大，没有保存。";
            break;
        case SQLITE_CONSTRAINT:
            text = title +
                   " 不接受这次修改（例如编号重复），刚才的操作没有完成。请记下下面的详细信息，联系"
                   "维护人员。";
            forMaintainer = true;
            break;
        default:
            text = "访问" + title + " 时出错，操作没有完成。请记下下面的详细信息，联系维护人员。";
            forMaintainer = true;
            break;
    }
    std::string detail(engineText);
    // The statement is added only for the maintainer cases, after a full-width semicolon when
    // engine text exists. Engine text "x" with statement "insert …" gives "x；语句：insert …".
    if (forMaintainer && !statement.empty())
        detail += (detail.empty() ? "" : "；") + std::string("语句：") + std::string(statement);
    return text + DetailLine(detail);
}

std::string ProgramFaultText(std::string_view what, std::string_view statement) {
    // Without a statement, the text has no detail line.
    if (statement.empty())
        return "程序内部错误：" + std::string(what) + "。请联系维护人员。";
    return "程序内部错误：" + std::string(what) + "。请记下下面的详细信息，联系维护人员。" +
           DetailLine("语句：" + std::string(statement));
}

}  // namespace pos::data
