/*
 * Builds a new station folder: a GBK setup.ini, lpt1 as either an empty file or a symlink to the
 * printer device, the goods and sales databases, and demo goods when asked for.
 * CreateStationFolder first refuses when the folder already holds any of the station's files under
 * any letter case. Otherwise it makes them in a fixed order, recording each path before the step
 * that makes it. If any step throws, everything recorded, together with its -wal and -shm
 * companions, is removed along with the folders this run created, and the exception is passed on.
 */
#include "station_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>

#include "common/gbk.h"
#include "data/connection.h"
#include "data/schema.h"
#include "demo_data.h"

namespace pos::tools {
namespace {

namespace fs = std::filesystem;

const char* const kGoodsFile = "J3001997.mdb";
const char* const kSalesFile = "LXdata.mdb";

// Lines end in CRLF. The Baud value and the [Devices] section appear only with a display, and
// Port=Com1 names that Com1 entry.
std::string SetupIniText(const StationFolderOptions& options) {
    const bool display = !options.display.empty();
    return "[Companyinfo]\r\n"
           "Name=" +
           options.shopName +
           "\r\n"
           "Address=人民路88号\r\n"
           "TelNum=0571-88886666\r\n"
           "[style]\r\n"
           "codestyle=重量\r\n"
           "[PrinterSetup]\r\n"
           "PrinterStyle=32\r\n"
           "printstyle=即时打印\r\n"
           "AutoCutPaper=否\r\n"
           "[ClientLED]\r\n"
           "Port=" +
           (display ? "Com1" : "不使用") +
           "\r\n"
           "Baud=" +
           (display ? std::to_string(options.baud) : "") +
           "\r\n"
           "[MoneyBox]\r\n"
           "Use=否\r\n"
           "[INALL]\r\n"
           "Pay=否\r\n"
           "[Day]\r\n"
           "days=30\r\n" +
           (display ? "[Devices]\r\nCom1=" + options.display.string() + "\r\n" : "");
}

// The folders create_directories(dir) is about to make, deepest first, so
// that removing them in order takes away only what this run created.
std::vector<fs::path> MissingFolders(const fs::path& dir) {
    std::vector<fs::path> missing;
    std::error_code ec;
    // Walks up from the normalized absolute path while it does not exist. For /a/b/c where only /a
    // exists, it records /a/b/c, then /a/b.
    for (fs::path p = fs::absolute(dir).lexically_normal(); !p.empty() && !fs::exists(p, ec);
         p = p.parent_path()) {
        // The root is never recorded.
        if (p == p.parent_path())
            break;
        missing.push_back(p);
    }
    return missing;
}

// Creates a new file with the bytes; fails if it exists.
void WriteNewFile(const fs::path& path, const std::string& bytes, mode_t mode) {
    // O_EXCL makes the call fail when anything already has the name, a symlink included, so no
    // existing file is overwritten.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0)
        throw std::runtime_error(path.string() + ": 无法创建");
    std::size_t done = 0;
    bool ok = true;
    while (ok && done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // A write interrupted by a signal is retried. A zero-length or failed write ends the loop
        // as a failure.
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += static_cast<std::size_t>(n);
    }
    // fsync and close run even after a failed write, and ok stays false once any step has failed.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (!ok)
        throw std::runtime_error(path.string() + ": 写入失败");
}

}  // namespace

std::vector<std::string> StationFolderFiles() {
    return {"setup.ini", kGoodsFile, kSalesFile, "lpt1"};
}

void CreateStationFolder(const fs::path& dir, const StationFolderOptions& options) {
    std::error_code ec;
    std::vector<std::string> present;
    if (fs::exists(dir, ec)) {
        // Names compare without regard to case, as the station finds its files.
        for (const auto& entry : fs::directory_iterator(dir)) {
            std::string name = data::FoldCase(entry.path().filename().string());
            for (const auto& file : StationFolderFiles()) {
                if (name == data::FoldCase(file))
                    present.push_back(entry.path().filename().string());
            }
        }
    }
    if (!present.empty()) {
        std::string list;
        for (const auto& p : present)
            list += (list.empty() ? "" : ", ") + p;
        // Every clashing name is listed, spelled as it appears in the folder.
        throw std::runtime_error(dir.string() + " 已有 " + list + ", 不会覆盖任何文件");
    }
    // Computed before create_directories, after which every one of these folders would exist.
    const std::vector<fs::path> folders = MissingFolders(dir);
    std::vector<fs::path> made;
    try {
        fs::create_directories(dir);
        // Each path is recorded before its file is made, so a half-written file is removed too.
        made.push_back(dir / "setup.ini");
        WriteNewFile(made.back(), ToGbk(SetupIniText(options)), 0644);
        made.push_back(dir / "lpt1");
        if (options.printer.empty())
            WriteNewFile(made.back(), "", 0644);
        else
            fs::create_symlink(options.printer, made.back());
        made.push_back(dir / kGoodsFile);
        data::CreateGoodsDatabase(made.back());
        made.push_back(dir / kSalesFile);
        data::CreateSalesDatabase(made.back(),
                                  {"", kDefaultCashierPassword, kDefaultAdministratorPassword});
        if (options.demo) {
            // Demo goods go into the goods database just created, opened through the folder.
            data::Connection goods;
            goods.Open(data::kGoodsConnectionString, dir);
            goods.Configure();
            FillDemoGoods(goods);
        }
    } catch (...) {
        for (const auto& path : made) {
            fs::remove(path, ec);
            // -wal and -shm files are removed as well, in case a database step left them beside
            // its file.
            fs::remove(fs::path(path.string() + "-wal"), ec);
            fs::remove(fs::path(path.string() + "-shm"), ec);
        }
        // Only while empty: a folder someone filled meanwhile stays.
        for (const auto& folder : folders)
            fs::remove(folder, ec);
        throw;
    }
}

}  // namespace pos::tools
