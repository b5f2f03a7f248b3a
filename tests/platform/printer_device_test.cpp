/*
 * Tests PrinterDevice against plain files, links, FIFOs standing in for print queues, and
 * /dev/full. It resolves a station's printer name to a path, opens it for appending and writes raw
 * bytes. Each failure is a PrinterError that names the device and keeps the system's error text as
 * a separate last part. Moving the object hands the open device over.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "common/gbk.h"
#include "platform/printer_device.h"
#include "support/message_text.h"
#include "support/owned_fd.h"
#include "support/station_folder_fixture.h"
#include "support/temp_dir.h"

namespace pos {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

using test::Fd;
using test::ReadFileBytes;

TEST(ResolvePrinterDevice, Lpt1IsTheFileOfThatNameInTheWorkingDirectory) {
    test::TempDir withFile;
    std::ofstream(withFile / "LPT1").flush();
    test::TempDir empty;
    struct Case {
        const char* name;
        fs::path dir;
        fs::path expected;
    } cases[] = {
        {"lpt1", withFile.Path(), withFile / "LPT1"},
        {"LPT1", withFile.Path(), withFile / "LPT1"},
        {"Lpt1", withFile.Path(), withFile / "LPT1"},
        {"lpt1", empty.Path(), "/dev/lp0"},
        {"/dev/usb/lp0", withFile.Path(), "/dev/usb/lp0"},
        {"lpt2", withFile.Path(), withFile / "lpt2"},  // a device set relative to the folder
        {"usb/lp0", withFile.Path(), withFile / "usb" / "lp0"},
    };
    // Any spelling of lpt1 finds an LPT1 file in the folder and falls back to /dev/lp0 when there
    // is none. An absolute name passes through unchanged. Any other relative name is joined to the
    // folder as written, whether or not it exists.
    for (const Case& c : cases) {
        EXPECT_EQ(ResolvePrinterDevice(c.name, c.dir), c.expected) << c.name;
    }
}

TEST(PrinterDevice, AMissingPrinterFailsAndNothingIsCreated) {
    if (fs::exists("/dev/lp0")) {
        GTEST_SKIP() << "this machine has a parallel printer";
    }
    test::TempDir dir;
    PrinterDevice printer;
    try {
        printer.Open("lpt1", dir.Path());
        FAIL() << "opened a printer that is not there";
    } catch (const PrinterError& e) {
        EXPECT_NE(std::string(e.what()).find("/dev/lp0"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(printer.IsOpen());
    // A failed Open must leave the folder empty; it creates no lpt1 file.
    EXPECT_TRUE(fs::is_empty(dir.Path()));
}

TEST(PrinterDevice, APlainFileCollectsEveryBurstAppended) {
    test::TempDir dir;
    std::ofstream(dir / "lpt1", std::ios::binary) << "OLD";
    {
        PrinterDevice printer;
        printer.Open("lpt1", dir.Path());
        printer.WriteLine("abc");
        // The s suffix makes a std::string of all five bytes; as a C string the zero byte would
        // end it after two.
        printer.Write("\x1B\x70\x00\x3C\xFF"s);
        printer.Close();
        printer.Close();  // harmless
    }
    {
        PrinterDevice printer;
        printer.Open("LPT1", dir.Path());
        printer.WriteLine(ToGbk("可乐 ￥2.50"));
    }  // closed by the destructor
    // Both bursts follow the existing OLD, so the file is opened for appending, and the second
    // open, spelled LPT1, reached the same lowercase file.
    EXPECT_EQ(ReadFileBytes(dir / "lpt1"),
              "OLDabc\n\x1B\x70\x00\x3C\xFF"s + ToGbk("可乐 ￥2.50") + "\n");
}

TEST(PrinterDevice, ALinkLeadsToTheDevice) {
    test::TempDir dir;
    std::ofstream(dir / "device").flush();
    fs::create_symlink(dir / "device", dir / "Lpt1");
    PrinterDevice printer;
    printer.Open("lpt1", dir.Path());
    printer.WriteLine("line");
    printer.Close();
    EXPECT_EQ(ReadFileBytes(dir / "device"), "line\n");
}

TEST(PrinterDevice, AQueueWithoutAReaderIsNotReadyAtOnce) {
    test::TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "lpt1").c_str(), 0600), 0);
    PrinterDevice printer;
    auto start = std::chrono::steady_clock::now();
    try {
        // Opening a FIFO for writing with no reader would block in a plain open; the elapsed-time
        // check below shows Open fails at once instead.
        printer.Open("lpt1", dir.Path());
        FAIL() << "opened a queue nobody reads";
    } catch (const PrinterError& e) {
        EXPECT_NE(std::string(e.what()).find("打印机未就绪"), std::string::npos) << e.what();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST(PrinterDevice, AQueueWithAReaderGetsAllBytesInOrder) {
    test::TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "lpt1").c_str(), 0600), 0);
    // The reader opens non-blocking because a read-only open of a FIFO waits for a writer, and
    // there is none until the printer opens.
    Fd reader(::open((dir / "lpt1").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    ASSERT_GE(reader.Get(), 0);
    PrinterDevice printer;
    printer.Open("lpt1", dir.Path());
    // Now that the printer holds the write end, blocking is switched back on, so the thread's
    // reads wait for data and stop only at end of file.
    ASSERT_EQ(::fcntl(reader.Get(), F_SETFL, 0), 0);

    std::string received;
    std::thread drain([&] {
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(reader.Get(), buffer, sizeof buffer)) > 0) {
            received.append(buffer, static_cast<std::size_t>(n));
        }
    });
    // More than a pipe holds, so the writes block and resume.
    std::string expected;
    for (int i = 0; i < 20000; ++i) {
        std::string line = "line " + std::to_string(i) + " " + ToGbk("商品");
        printer.WriteLine(line);
        expected += line + "\n";
    }
    // Closing the only write end gives the reader end of file; joining first would hang.
    printer.Close();
    drain.join();
    EXPECT_EQ(received.size(), expected.size());
    EXPECT_EQ(received, expected);
}

TEST(PrinterDevice, AReaderThatGoesAwayIsAnErrorNotTheEndOfTheProgram) {
    test::TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "lpt1").c_str(), 0600), 0);
    Fd reader(::open((dir / "lpt1").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    ASSERT_GE(reader.Get(), 0);
    PrinterDevice printer;
    printer.Open("lpt1", dir.Path());
    // Closing the only reader makes the next write fail with EPIPE. By default that write also
    // raises SIGPIPE, which ends the process, so this test passes only if the failure reaches the
    // caller as an exception.
    reader.Reset();
    EXPECT_THROW(printer.WriteLine("lost"), PrinterError);
}

TEST(PrinterDevice, WriteFailuresNameTheDeviceAndTheReason) {
    PrinterDevice printer;
    EXPECT_THROW(printer.Write("x"), PrinterError);  // not open
    // The folder argument plays no part for an absolute name; /dev/full accepts the open and fails
    // every write with ENOSPC.
    printer.Open("/dev/full", "/");
    try {
        printer.WriteLine("x");
        FAIL() << "a full device took the bytes";
    } catch (const PrinterError& e) {
        std::string text = e.what();
        EXPECT_NE(text.find("/dev/full"), std::string::npos) << text;
        EXPECT_NE(text.find(std::strerror(ENOSPC)), std::string::npos) << text;
    }
}

// Each failure the cashier may meet: the step and the device (a link with
// where it leads), what is wrong and what to check, then the system's words.
TEST(PrinterDevice, FailuresSayWhatToCheckAndKeepTheSystemsWordsForLast) {
    test::TempDir dir;
    const std::string lpt1 = (dir / "lpt1").string();
    const struct {
        const char* what;
        std::function<void()> arrange;
        std::function<void(PrinterDevice&)> act;
        std::string heading;
        const char* says;
        int error;
    } cases[] = {
        {"a print queue nobody reads", [&] { ASSERT_EQ(::mkfifo(lpt1.c_str(), 0600), 0); },
         [&](PrinterDevice& p) { p.Open("lpt1", dir.Path()); }, "打印机未就绪（" + lpt1 + "）：",
         "没有开机", ENXIO},
        {"the queue's reader goes away", [&] { ASSERT_EQ(::mkfifo(lpt1.c_str(), 0600), 0); },
         [&](PrinterDevice& p) {
             // The reader must exist before Open so the queue opens; it then goes away so the
             // write meets EPIPE.
             Fd reader(::open(lpt1.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
             p.Open("lpt1", dir.Path());
             reader.Reset();
             p.WriteLine("lost");
         },
         "打印机写入失败（" + lpt1 + "）：", "断开", EPIPE},
        {"a link to a printer that is unplugged",
         [&] { fs::create_symlink(dir / "usb" / "lp0", dir / "lpt1"); },
         [&](PrinterDevice& p) { p.Open("lpt1", dir.Path()); },
         "无法打开打印机（" + lpt1 + " → " + (dir / "usb" / "lp0").string() + "）：", "没有接上",
         ENOENT},
        {"a folder named lpt1", [&] { fs::create_directory(dir / "lpt1"); },
         [&](PrinterDevice& p) { p.Open("lpt1", dir.Path()); }, "无法打开打印机（" + lpt1 + "）：",
         "文件夹", EISDIR},
        {"a device with no room", [] {},
         [](PrinterDevice& p) {
             p.Open("/dev/full", "/");
             p.WriteLine("x");
         },
         "打印机写入失败（/dev/full）：", "已满", ENOSPC},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder is shared between cases, and an earlier case leaves a FIFO, link or folder
        // behind, so each case starts by removing any lpt1 entry.
        fs::remove_all(dir / "lpt1");
        c.arrange();
        PrinterDevice printer;
        try {
            c.act(printer);
            // ADD_FAILURE lets the loop move on; FAIL would return from the whole test and skip
            // the remaining cases.
            ADD_FAILURE() << "no failure";
            continue;
        } catch (const PrinterError& e) {
            const test::MessageParts text = test::SplitMessage(e.what());
            // The main part must start with the heading, give the advice and ask the user to
            // retry. The system's text must stay out of the main part and form the detail on its
            // own.
            EXPECT_EQ(text.main.rfind(c.heading, 0), 0u) << text.main;
            EXPECT_NE(text.main.find(c.says), std::string::npos) << text.main;
            EXPECT_NE(text.main.find("然后再试"), std::string::npos) << text.main;
            EXPECT_EQ(text.main.find(std::strerror(c.error)), std::string::npos) << text.main;
            EXPECT_EQ(text.detail, std::strerror(c.error));
        }
    }
}

TEST(PrinterDevice, MovingHandsOverTheOpenDevice) {
    test::TempDir dir;
    std::ofstream(dir / "lpt1").flush();
    PrinterDevice first;
    first.Open("lpt1", dir.Path());
    PrinterDevice second = std::move(first);
    EXPECT_FALSE(first.IsOpen());
    ASSERT_TRUE(second.IsOpen());
    second.WriteLine("moved");
    second.Close();
    EXPECT_EQ(ReadFileBytes(dir / "lpt1"), "moved\n");
}

}  // namespace
}  // namespace pos
