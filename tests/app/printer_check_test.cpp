// The start-up's question about the printer: asked exactly when the device the
// receipts will be written to is missing or may not be written by this user.
#include "app/printer_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include "support/ordinary_user.h"
#include "support/temp_dir.h"

namespace pos {
namespace {

namespace fs = std::filesystem;

// Compared verbatim with the first line of every question.
constexpr const char* kFirstLine =
    "你的系统没有安装打印机，在没有接通打印机或没有打开打印机电源的情况下，使用本软件的打印功能可能"
    "会引起假死机!";
constexpr const char* kLastLine = "现在退出此程序吗？是(Y)/否(N)";

// Splits on CRLF only: "a\r\nb\r\nc" gives three lines, a text without CRLF gives one, and a
// trailing CRLF adds an empty last line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    return lines;
}

// The file is a real plain file that stands for a printer that is present. Links and settings in
// the cases point at it.
TEST(NoPrinterQuestion, AskedExactlyWhenThePrinterIsMissingOrAFolder) {
    test::TempDir dir;
    const fs::path file = dir / "printer.out";
    std::ofstream(file).flush();
    // The name is matched in any letter case, a FIFO counts as a printer, a link is followed to
    // its target, and a relative name is looked up inside the station folder. In the cases where a
    // question is expected, names must also appear in the middle line; for a dangling link it is
    // the arrow and the link's target.
    struct Case {
        const char* what;
        std::function<void(const fs::path& station)> arrange;
        const char* printerName;
        const char* says;  // nullptr: nothing is asked
        std::string names;
    } cases[] = {
        {"a plain file collecting the bytes",
         [](const fs::path& s) { std::ofstream(s / "lpt1").flush(); }, "lpt1", nullptr, ""},
        {"the name in another letter case",
         [](const fs::path& s) { std::ofstream(s / "LPT1").flush(); }, "lpt1", nullptr, ""},
        {"a print queue's FIFO",
         [](const fs::path& s) { ASSERT_EQ(::mkfifo((s / "lpt1").c_str(), 0600), 0); }, "lpt1",
         nullptr, ""},
        {"a link to a device that is there",
         [&](const fs::path& s) { fs::create_symlink(file, s / "lpt1"); }, "lpt1", nullptr, ""},
        {"a link to a printer that is unplugged",
         [&](const fs::path& s) { fs::create_symlink(dir / "usb" / "lp0", s / "lpt1"); }, "lpt1",
         "找不到", " → " + (dir / "usb" / "lp0").string()},
        {"a folder named lpt1", [](const fs::path& s) { fs::create_directory(s / "lpt1"); }, "lpt1",
         "不能写入", "lpt1 "},
        {"a device set in the settings that is there", [](const fs::path&) {}, file.c_str(),
         nullptr, ""},
        {"a device set in the settings that is missing, beside a plain lpt1",
         [](const fs::path& s) { std::ofstream(s / "lpt1").flush(); }, "/dev/usb/lp7", "找不到",
         "/dev/usb/lp7 "},
        {"a device set relative to the station folder",
         [](const fs::path& s) { std::ofstream(s / "printer").flush(); }, "printer", nullptr, ""},
    };
    // Each case gets a new station folder, so an lpt1 created by one case never reaches the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir station;
        c.arrange(station.Path());
        std::optional<std::string> question = NoPrinterQuestion(c.printerName, station.Path());
        if (c.says == nullptr) {
            // GoogleTest evaluates the streamed message only on failure, so *question is read only
            // when a question exists.
            EXPECT_FALSE(question.has_value()) << *question;
            continue;
        }
        // An ASSERT returns from the whole test, so the remaining cases are skipped after this
        // failure.
        ASSERT_TRUE(question.has_value());
        std::vector<std::string> lines = Lines(*question);
        // Exactly three CRLF-separated lines: the fixed first line, the explanation and the fixed
        // last line.
        ASSERT_EQ(lines.size(), 3u) << *question;
        EXPECT_EQ(lines[0], kFirstLine);
        EXPECT_EQ(lines[2], kLastLine);
        EXPECT_NE(lines[1].find(c.says), std::string::npos) << lines[1];
        EXPECT_NE(lines[1].find(c.names), std::string::npos) << lines[1];
        // What to do on this system: the link, the settings key and the group.
        for (const char* step :
             {"ln -s /dev/usb/lp0 lpt1", "[Devices]", "LPT1=/dev/usb/lp0", "lp 组"})
            EXPECT_NE(lines[1].find(step), std::string::npos) << step;
        // The fragment stands for instructions written for another system, which must not appear
        // here.
        EXPECT_EQ(lines[1].find("开始"), std::string::npos) << "another system's steps";
    }
}

TEST(NoPrinterQuestion, WithNoLpt1ThePrinterIsTheParallelPort) {
    // F_OK tests only that /dev/lp0 exists. Where it does, the missing-device text expected below
    // would not apply.
    if (::access("/dev/lp0", F_OK) == 0)
        GTEST_SKIP() << "this machine has a parallel printer";
    test::TempDir station;
    std::optional<std::string> question = NoPrinterQuestion("lpt1", station.Path());
    ASSERT_TRUE(question.has_value());
    // With no lpt1 in the station folder, the name lpt1 is looked up as /dev/lp0, which is
    // reported as not found.
    EXPECT_NE(question->find("/dev/lp0 找不到"), std::string::npos) << *question;
}

// The printer is there, but belongs to a group this user is not in.
TEST(NoPrinterQuestion, AskedWhenThisUserMayNotWriteThePrinter) {
    test::TempDir station;
    test::TempDir devices;
    const fs::path device = devices / "lp0";
    std::ofstream(device).flush();
    // Only the owner may read and write the device.
    fs::permissions(device, fs::perms::owner_read | fs::perms::owner_write);
    // Others may list and pass through both folders, so the ordinary user reaches the device
    // through the link and only the write permission stands in the way.
    fs::permissions(devices.Path(),
                    fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(station.Path(),
                    fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::create_symlink(device, station / "lpt1");
    // Without root the owner's write bit is removed too, so the device cannot be written whichever
    // user runs the lambda.
    if (!test::RunsAsRoot())
        fs::permissions(device, fs::perms::owner_read);

    // 0 nothing asked, 1 asked as not writable, 2 asked otherwise.
    int asked = test::RunAsOrdinaryUser([&] {
        std::optional<std::string> question = NoPrinterQuestion("lpt1", station.Path());
        if (!question)
            return 0;
        // Scores 1 only when the message names the device's own path, not the link lpt1, followed
        // by the not-writable text.
        return question->find(device.string() + " 不能写入") != std::string::npos ? 1 : 2;
    });
    EXPECT_EQ(asked, 1);
    // The owner may write it: nothing is asked.
    if (test::RunsAsRoot()) {
        // Root is the owner and keeps the owner's write bit, so the same check run in this process
        // asks nothing.
        EXPECT_FALSE(NoPrinterQuestion("lpt1", station.Path()).has_value());
    }
}

}  // namespace
}  // namespace pos
