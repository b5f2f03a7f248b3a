#include "platform/printer_device.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/failure_text.h"
#include "platform/printer_failure_text.h"

namespace pos {
namespace {

bool IsLpt1(std::string_view name) {
    constexpr std::string_view kLpt1 = "lpt1";
    if (name.size() != kLpt1.size()) {
        return false;
    }
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != kLpt1[i]) {
            return false;
        }
    }
    return true;
}

// A print queue's FIFO whose reader has gone away would otherwise kill the whole
// station with SIGPIPE in the middle of a receipt; ignored, the write fails with
// EPIPE and is reported like any other printer failure. A handler the program
// installed itself is left alone.
void IgnoreBrokenPipes() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction current {};
        if (::sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
            struct sigaction ignore {};
            ignore.sa_handler = SIG_IGN;
            sigemptyset(&ignore.sa_mask);
            ::sigaction(SIGPIPE, &ignore, nullptr);
        }
    });
}

}  // namespace

std::filesystem::path ResolvePrinterDevice(std::string_view name,
                                           const std::filesystem::path& workDir) {
    if (!IsLpt1(name)) {
        std::filesystem::path path(name);
        return path.is_absolute() ? path : workDir / path;
    }
    std::error_code ec;
    std::filesystem::path exact = workDir / "lpt1";
    if (std::filesystem::exists(std::filesystem::symlink_status(exact, ec))) {
        return exact;
    }
    std::vector<std::filesystem::path> matches;
    for (std::filesystem::directory_iterator it(workDir, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (IsLpt1(it->path().filename().string())) {
            matches.push_back(it->path());
        }
    }
    if (!matches.empty()) {
        return *std::min_element(matches.begin(), matches.end());
    }
    return "/dev/lp0";
}

PrinterReadiness CheckPrinterDevice(const std::filesystem::path& device) {
    // Links are followed: a dangling one is a missing printer.
    if (::access(device.c_str(), F_OK) != 0) {
        // A folder on the way this user may not enter hides a printer that is there.
        return errno == EACCES ? PrinterReadiness::NotWritable : PrinterReadiness::Missing;
    }
    std::error_code ec;
    if (std::filesystem::is_directory(device, ec))
        return PrinterReadiness::NotWritable;
    // The effective ids decide, as they will for the open.
    if (::faccessat(AT_FDCWD, device.c_str(), W_OK, AT_EACCESS) != 0)
        return PrinterReadiness::NotWritable;
    return PrinterReadiness::Ready;
}

PrinterDevice::~PrinterDevice() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

PrinterDevice::PrinterDevice(PrinterDevice&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

PrinterDevice& PrinterDevice::operator=(PrinterDevice&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

std::string DescribePrinterDevice(const std::filesystem::path& device) {
    std::string text = device.string();
    std::error_code ec;
    if (std::filesystem::is_symlink(device, ec)) {
        std::filesystem::path target = std::filesystem::read_symlink(device, ec);
        if (!ec)
            text += " → " + target.string();
    }
    return text;
}

void PrinterDevice::Fail(std::string_view what, int error) const {
    throw PrinterError(std::string(what) + "（" + DescribePrinterDevice(path_) + "）：" +
                       PrinterFailureReason(error) + DetailLine(std::strerror(error)));
}

void PrinterDevice::RequireOpen() const {
    if (fd_ < 0) {
        Fail("打印机未打开", EBADF);
    }
}

void PrinterDevice::Open(std::string_view name, const std::filesystem::path& workDir) {
    Close();
    IgnoreBrokenPipes();
    path_ = ResolvePrinterDevice(name, workDir);
    int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        int error = errno;
        Fail(error == ENXIO ? "打印机未就绪" : "无法打开打印机", error);
    }
    fd_ = fd;
    // Non-blocking was only for the open; a busy printer should slow the writes,
    // not fail them.
    int flags = ::fcntl(fd_, F_GETFL);
    if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) < 0) {
        int error = errno;
        ::close(std::exchange(fd_, -1));
        Fail("无法打开打印机", error);
    }
}

void PrinterDevice::Write(std::string_view bytes) {
    RequireOpen();
    while (!bytes.empty()) {
        ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            Fail("打印机写入失败", errno);
        }
        if (n == 0) {
            Fail("打印机写入失败", EIO);
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void PrinterDevice::WriteLine(std::string_view gbkBytes) {
    RequireOpen();
    std::string line;
    line.reserve(gbkBytes.size() + 1);
    line.append(gbkBytes);
    line += '\n';
    // One write per line, so a reader never sees a line without its end.
    Write(line);
    Flush();
}

void PrinterDevice::Flush() {
    RequireOpen();
}

void PrinterDevice::Close() {
    if (fd_ < 0) {
        return;
    }
    // The descriptor is gone after close() whatever it returns; never retry.
    if (::close(std::exchange(fd_, -1)) != 0 && errno != EINTR) {
        Fail("关闭打印机失败", errno);
    }
}

}  // namespace pos
