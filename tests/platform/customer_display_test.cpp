/*
 * Checks the bytes DisplayLine builds and how CustomerDisplay drives a serial device through a
 * pseudo-terminal. The constructor takes a function that gives the device path for a port. Send
 * opens that path, sets a raw 8N1 line at the baud rate, writes, and reports success as its
 * result, with the reason in the optional error string. The device stays open while port and baud
 * stay the same. Any failure closes it, so the next Send opens the device afresh.
 */
#include "platform/customer_display.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "support/pseudo_terminal.h"
#include "support/temp_dir.h"

namespace pos {
namespace {

using test::Fd;
using test::PseudoTerminal;

namespace fs = std::filesystem;
using namespace std::string_literals;
using namespace std::chrono_literals;

// The expected frame is ESC Q A, then the caption in GBK, where "￥" is the two bytes A3 A4, then a
// carriage return. An empty caption keeps the prefix and the carriage return.
TEST(DisplayLine, EscQAThenTheCaptionInGbkThenCarriageReturn) {
    EXPECT_EQ(DisplayLine("￥12.50"),
              "\x1B\x51\x41\xA3\xA4"
              "12.50\r");
    EXPECT_EQ(DisplayLine(""), "\x1B\x51\x41\r");
}

// Port n maps to /dev/ttyS(n-1): port 1 is ttyS0 and port 4 is ttyS3.
TEST(CustomerDisplay, PortNumbersMapToSerialDevices) {
    EXPECT_EQ(SerialDeviceForPort(1), "/dev/ttyS0");
    EXPECT_EQ(SerialDeviceForPort(4), "/dev/ttyS3");
}

TEST(CustomerDisplay, SendsTheBytesUnchangedOverARaw8N1Line) {
    PseudoTerminal pty;
    CustomerDisplay display([&](int) { return pty.SlavePath(); });
    // A line feed and a zero byte would be altered or dropped by a cooked line.
    const std::string bytes = DisplayLine("￥12.50") + "\n\x00\xFF"s;
    // Preset so the test can show that a successful Send leaves the error text alone.
    std::string error = "untouched";
    ASSERT_TRUE(display.Send(1, 9600, bytes, &error)) << error;
    EXPECT_EQ(error, "untouched");
    EXPECT_EQ(pty.Read(bytes.size()), bytes);

    // The line is read back from the pseudo-terminal side: 8 data bits, no parity, one stop bit,
    // no hardware or software flow control, no output processing, and no canonical input or echo.
    termios settings = pty.SlaveSettings();
    EXPECT_EQ(::cfgetospeed(&settings), B9600);
    EXPECT_EQ(::cfgetispeed(&settings), B9600);
    EXPECT_EQ(settings.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(settings.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(settings.c_oflag & OPOST, 0u);
    EXPECT_EQ(settings.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_EQ(settings.c_iflag & (IXON | IXOFF), 0u);
}

TEST(CustomerDisplay, EachSupportedBaudRateIsSet) {
    const struct {
        int baud;
        speed_t speed;
    } cases[] = {{1200, B1200}, {2400, B2400}, {4800, B4800}, {9600, B9600}};
    PseudoTerminal pty;
    CustomerDisplay display([&](int) { return pty.SlavePath(); });
    for (const auto& c : cases) {
        std::string error;
        ASSERT_TRUE(display.Send(2, c.baud, "x", &error)) << c.baud << ": " << error;
        EXPECT_EQ(pty.Read(1), "x");
        termios settings = pty.SlaveSettings();
        EXPECT_EQ(::cfgetospeed(&settings), c.speed) << c.baud;
    }
}

// opened counts calls to the path function, and so counts opens. The same port and baud reuse the
// device (1 open). A new baud gives the second open, and a new port the third.
TEST(CustomerDisplay, StaysOpenBetweenLinesAndReopensWhenPortOrBaudChange) {
    PseudoTerminal pty;
    int opened = 0;
    CustomerDisplay display([&](int) {
        ++opened;
        return pty.SlavePath();
    });
    std::string error;
    EXPECT_TRUE(display.Send(1, 9600, "a", &error));
    EXPECT_TRUE(display.Send(1, 9600, "b", &error));
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(display.IsOpen());
    EXPECT_TRUE(display.Send(1, 2400, "c", &error));
    EXPECT_EQ(opened, 2);
    EXPECT_TRUE(display.Send(3, 2400, "d", &error));
    EXPECT_EQ(opened, 3);
    EXPECT_EQ(pty.Read(4), "abcd") << error;
}

// Each failure returns false, puts a reason containing reasonPart in the error text and leaves the
// device closed. The second Send shows that a null error pointer is accepted.
TEST(CustomerDisplay, FailuresAreReportedNeverThrown) {
    test::TempDir dir;
    std::ofstream(dir / "plain").flush();
    PseudoTerminal pty;
    const struct {
        const char* what;
        CustomerDisplay::DevicePath path;
        int port;
        int baud;
        const char* reasonPart;
    } cases[] = {
        {"missing device", [&](int) { return dir / "ttyS9"; }, 1, 9600, "打不开"},
        {"regular file", [&](int) { return dir / "plain"; }, 1, 9600, "不是串口"},
        {"unsupported baud rate", [&](int) { return pty.SlavePath(); }, 1, 1234, "波特率"},
        {"no port", [&](int) { return pty.SlavePath(); }, 0, 9600, "端口"},
        {"path lookup throws", [](int) -> fs::path { throw std::runtime_error("boom"); }, 1, 9600,
         "客显"},
    };
    for (const auto& c : cases) {
        CustomerDisplay display(c.path);
        std::string error;
        EXPECT_FALSE(display.Send(c.port, c.baud, "x", &error)) << c.what;
        EXPECT_NE(error.find(c.reasonPart), std::string::npos) << c.what << ": " << error;
        EXPECT_FALSE(display.IsOpen()) << c.what;
        EXPECT_FALSE(display.Send(c.port, c.baud, "x", nullptr)) << c.what;
    }
    // After every case, the plain file is still empty, no ttyS9 was created, and nothing reached
    // the pseudo-terminal within 100 ms.
    EXPECT_EQ(fs::file_size(dir / "plain"), 0u);
    EXPECT_FALSE(fs::exists(dir / "ttyS9"));
    EXPECT_EQ(pty.Read(1, 100ms), "");
}

// The status bar tells the cashier which port, what to check, and only then
// the system's words.
TEST(CustomerDisplay, AMissingPortSaysWhichAndWhereToSetIt) {
    test::TempDir dir;
    CustomerDisplay display([&](int) { return dir / "ttyS9"; });
    std::string error;
    // Port 10 is passed straight to the path function. The message names the path, what to check
    // and where to set it, and ends with strerror(ENOENT) in brackets.
    EXPECT_FALSE(display.Send(10, 9600, "x", &error));
    EXPECT_EQ(error,
              "客显端口打不开：" + (dir / "ttyS9").string() +
                  "，没有这个串口。请接好顾客显示屏，检查后台设置中的顾客显示屏端口和 setup.ini 的 "
                  "[Devices] 节（详细信息：" +
                  std::strerror(ENOENT) + "）");
}

TEST(CustomerDisplay, AfterAFailedWriteTheNextLineOpensTheDeviceAfresh) {
    // Held in a unique_ptr, while the second terminal is made up front. device is captured by
    // reference, so changing it changes the path for the next open.
    auto first = std::make_unique<PseudoTerminal>();
    PseudoTerminal second;
    fs::path device = first->SlavePath();
    CustomerDisplay display([&](int) { return device; });
    std::string error;
    ASSERT_TRUE(display.Send(1, 9600, "a", &error)) << error;
    EXPECT_EQ(first->Read(1), "a");

    first->HangUp();  // the display is unplugged
    EXPECT_FALSE(display.Send(1, 9600, "b", &error));
    EXPECT_NE(error.find("客显写入失败"), std::string::npos) << error;
    EXPECT_FALSE(display.IsOpen());

    device = second.SlavePath();  // and plugged in again
    ASSERT_TRUE(display.Send(1, 9600, "c", &error)) << error;
    EXPECT_EQ(second.Read(1), "c");
}

}  // namespace
}  // namespace pos
