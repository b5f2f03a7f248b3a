// What the cashier reads when the printer fails: the device, what is wrong and
// what to check, in Chinese; the system's own words last.
#include "platform/printer_failure_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "support/message_text.h"

namespace pos {
namespace {

// Each row pairs an error number with fragments that its reason text must contain.
struct ReasonCase {
    const char* name;
    int error;
    std::vector<const char*> says;
};

// googletest finds this overload when it prints a parameter, so a failing row shows only its name.
void PrintTo(const ReasonCase& c, std::ostream* out) {
    *out << c.name;
}

class PrinterReason : public ::testing::TestWithParam<ReasonCase> {};

TEST_P(PrinterReason, SaysWhatIsWrongAndWhatToCheck) {
    const ReasonCase& c = GetParam();
    const std::string reason = PrinterFailureReason(c.error);
    EXPECT_TRUE(test::HasChinese(reason)) << reason;
    // The reason must be the program's own text, in Chinese and on one line, with the system's
    // words for the error left out.
    EXPECT_EQ(reason.find(std::strerror(c.error)), std::string::npos) << reason;
    EXPECT_EQ(reason.find('\n'), std::string::npos) << reason;
    for (const char* part : c.says)
        EXPECT_NE(reason.find(part), std::string::npos) << part << " in: " << reason;
}

// The Anything row expects even EOVERFLOW to get the general advice about power, cable and paper.
const ReasonCase kReasons[] = {
    {"Unplugged", ENXIO, {"没有连接", "电源", "数据线"}},
    {"NoSuchDevice", ENODEV, {"电源", "数据线"}},
    {"DeviceGone", ENOENT, {"找不到打印机", "lpt1", "/dev/usb/lp0"}},
    {"QueueClosed", EPIPE, {"断开", "打印队列"}},
    {"NotAllowed", EACCES, {"权限", "lp 组"}},
    {"NotPermitted", EPERM, {"权限", "lp 组"}},
    {"Busy", EBUSY, {"其他程序"}},
    {"PaperOrPower", EIO, {"缺纸", "检查打印机"}},
    {"NoAnswer", ETIMEDOUT, {"没有响应", "有纸"}},
    {"Full", ENOSPC, {"已满", "磁盘空间"}},
    {"AFolder", EISDIR, {"文件夹", "lpt1"}},
    {"Anything", EOVERFLOW, {"电源", "数据线", "纸"}},
};

// The lambda names each instance after its row, and that name must be a valid identifier for
// googletest to accept it.
INSTANTIATE_TEST_SUITE_P(Errors, PrinterReason, ::testing::ValuesIn(kReasons),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pos
