/*
 * Drives a customer display on a serial port. Send opens the port for the requested port number
 * and baud, keeps the descriptor between calls while both stay the same, writes all the bytes and
 * waits for them to drain. On any failure it closes the port and reports a one-line reason built
 * with SystemReason. The device path comes from an injectable function, SerialDeviceForPort by
 * default, and Descriptor owns the file descriptor, closing it on Reset or move-assignment.
 */
#include "platform/customer_display.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "common/gbk.h"

namespace pos {
namespace {

// Only these four rates are offered; any other baud, 0 included, makes Open refuse before touching
// the device.
std::optional<speed_t> SpeedOf(int baud) {
    switch (baud) {
        case 1200:
            return B1200;
        case 2400:
            return B2400;
        case 4800:
            return B4800;
        case 9600:
            return B9600;
        default:
            return std::nullopt;
    }
}

// What to check, then the system's own words. One line: it is shown in the
// cashier window's status bar.
std::string SystemReason(int error) {
    std::string advice;
    switch (error) {
        case ENOENT:
        case ENODEV:
        case ENXIO:
            advice =
                "没有这个串口。请接好顾客显示屏，检查后台设置中的顾客显示屏端口和 setup.ini 的 "
                "[Devices] 节";
            break;
        case EACCES:
        case EPERM:
            advice = "没有使用该串口的权限。请把运行本程序的用户加入 dialout 组，然后重新登录";
            break;
        case EBUSY:
            advice = "串口正被其他程序使用。请关闭该程序";
            break;
        case EIO:
            advice = "顾客显示屏可能已拔出。请检查数据线和电源";
            break;
        default:
            advice = "请检查顾客显示屏的数据线和电源，以及后台设置中的端口";
            break;
    }
    // Starts with a full-width comma so it can follow a message directly, such as the device path
    // in Open's failure texts.
    return "，" + advice + "（详细信息：" + std::strerror(error) + "）";
}

}  // namespace

std::string DisplayLine(std::string_view totalCaption) {
    return "\x1B\x51\x41" + ToGbk(totalCaption) + "\r";
}

std::filesystem::path SerialDeviceForPort(int port) {
    // Port 1 maps to /dev/ttyS0 and port 4 to /dev/ttyS3; Open rejects ports below 1 before this
    // is called.
    return "/dev/ttyS" + std::to_string(port - 1);
}

CustomerDisplay::Descriptor::Descriptor(Descriptor&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)) {}

CustomerDisplay::Descriptor& CustomerDisplay::Descriptor::operator=(Descriptor&& other) noexcept {
    if (this != &other) {
        Reset();
        // The source is left at -1 so that only one owner closes the descriptor.
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

void CustomerDisplay::Descriptor::Reset() noexcept {
    if (fd_ >= 0) {
        ::close(std::exchange(fd_, -1));
    }
}

CustomerDisplay::CustomerDisplay() : CustomerDisplay(SerialDeviceForPort) {}

CustomerDisplay::CustomerDisplay(DevicePath devicePath) : devicePath_(std::move(devicePath)) {}

// Every failure, whether returned or thrown, ends in false with the port closed, so the caller
// only has to test the result.
bool CustomerDisplay::Send(int port, int baud, std::string_view bytes,
                           std::string* error) noexcept {
    std::string reason;
    try {
        reason = Open(port, baud);
        if (reason.empty()) {
            reason = Transmit(bytes);
        }
        if (reason.empty()) {
            return true;
        }
    } catch (...) {
        // Only memory or the injected path function can get here; the sale goes on.
        reason.clear();
    }
    // Closing on failure makes the next Send reopen and reconfigure the port instead of reusing a
    // descriptor in an unknown state.
    Close();
    // An empty reason here means an exception was caught, so a generic message is used instead; a
    // throw while assigning the message is swallowed.
    if (error != nullptr) {
        try {
            *error = reason.empty() ? "客显输出失败" : std::move(reason);
        } catch (...) {
        }
    }
    return false;
}

std::string CustomerDisplay::Open(int port, int baud) {
    std::optional<speed_t> speed = SpeedOf(baud);
    if (!speed) {
        return "客显波特率不受支持：" + std::to_string(baud) +
               "，请在后台设置中选择 1200、2400、4800 或 9600";
    }
    if (port < 1) {
        return "客显端口无效：" + std::to_string(port) + "，请在后台设置中重新选择端口";
    }
    // A descriptor is reused only for the same port and baud; a change to either closes the port
    // and reopens it.
    if (IsOpen() && port == port_ && baud == baud_) {
        return {};
    }
    Close();
    const std::filesystem::path path = devicePath_(port);
    // Non-blocking so a serial line waiting for carrier cannot hold the open.
    Descriptor fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (fd.Get() < 0) {
        return "客显端口打不开：" + path.string() + SystemReason(errno);
    }
    termios settings{};
    if (::tcgetattr(fd.Get(), &settings) != 0) {
        // ENOTTY means the path opened but is not a terminal, for example a regular file named in
        // the devices section.
        if (errno == ENOTTY) {
            return "客显端口不是串口：" + path.string() + "，请检查后台设置中的顾客显示屏端口";
        }
        return "客显端口设置失败：" + path.string() + SystemReason(errno);
    }
    int flags = ::fcntl(fd.Get(), F_GETFL);
    // Blocking is restored after the open so that write and tcdrain wait instead of failing with
    // EAGAIN.
    if (flags < 0 || ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        return "客显端口设置失败：" + path.string() + SystemReason(errno);
    }
    // Raw bytes, 8 data bits, no parity, one stop bit, no flow control: the
    // display has no handshake lines to wait for.
    ::cfmakeraw(&settings);
    settings.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    settings.c_cflag |= CS8 | CLOCAL | CREAD;
    settings.c_iflag &= ~(IXON | IXOFF | IXANY);
    // VMIN 1 and VTIME 0 make reads wait for at least one byte; this class only writes.
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    if (::cfsetispeed(&settings, *speed) != 0 || ::cfsetospeed(&settings, *speed) != 0 ||
        ::tcsetattr(fd.Get(), TCSANOW, &settings) != 0) {
        return "客显端口设置失败：" + path.string() + SystemReason(errno);
    }
    // fd_ and the remembered port and baud change only after every setup step has succeeded.
    fd_ = std::move(fd);
    port_ = port;
    baud_ = baud;
    return {};
}

std::string CustomerDisplay::Transmit(std::string_view bytes) {
    while (!bytes.empty()) {
        // write may send fewer bytes than asked; the loop moves past what was sent and retries
        // after EINTR.
        ssize_t n = ::write(fd_.Get(), bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return "客显写入失败" + SystemReason(errno);
        }
        // A zero-byte write would make the loop spin forever, so it is reported as an I/O error.
        if (n == 0) {
            return "客显写入失败" + SystemReason(EIO);
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    // tcdrain waits until the bytes have left the port, so success means transmitted, not just
    // buffered.
    while (::tcdrain(fd_.Get()) != 0) {
        if (errno != EINTR) {
            return "客显写入失败" + SystemReason(errno);
        }
    }
    return {};
}

}  // namespace pos
