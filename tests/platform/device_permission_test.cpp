// A device that is there but belongs to a group this user is not in: the
// message names the device, the reason and the group to join.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/customer_display.h"
#include "platform/printer_device.h"
#include "support/ordinary_user.h"
#include "support/temp_dir.h"

namespace pos {
namespace {

namespace fs = std::filesystem;

bool Says(const std::string& text, std::initializer_list<std::string> parts) {
    for (const std::string& part : parts) {
        if (text.find(part) == std::string::npos)
            return false;
    }
    return true;
}

// A folder anyone may enter, holding a device only its owner may write.
class OwnersOnlyDevice {
public:
    OwnersOnlyDevice() {
        std::ofstream(device_).flush();
        fs::permissions(dir_.Path(),
                        fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
        // Root may write anything: for an ordinary user the owner's bit is taken away.
        fs::permissions(device_, test::RunsAsRoot() ? fs::perms::owner_read | fs::perms::owner_write
                                                    : fs::perms::owner_read);
    }
    const fs::path& Dir() const { return dir_.Path(); }
    const fs::path& Device() const { return device_; }

private:
    test::TempDir dir_;
    fs::path device_ = dir_ / "lp0";
};

TEST(DevicePermission, APrinterThisUserMayNotWriteNamesTheLinkTheDeviceAndTheLpGroup) {
    OwnersOnlyDevice printer;
    fs::create_symlink(printer.Device(), printer.Dir() / "lpt1");
    const std::string shown = (printer.Dir() / "lpt1").string() + " → " + printer.Device().string();
    int result = test::RunAsOrdinaryUser([&] {
        try {
            PrinterDevice port;
            port.Open("lpt1", printer.Dir());
            return 2;  // opened after all
        } catch (const PrinterError& e) {
            return Says(e.what(), {"无法打开打印机（" + shown + "）", "没有写入打印机的权限",
                                   "加入 lp 组", "usermod -aG lp"})
                       ? 0
                       : 1;
        }
    });
    EXPECT_EQ(result, 0);
}

TEST(DevicePermission, ASerialPortThisUserMayNotOpenNamesThePortAndTheDialoutGroup) {
    OwnersOnlyDevice port;
    int result = test::RunAsOrdinaryUser([&] {
        CustomerDisplay display([&](int) { return port.Device(); });
        std::string error;
        if (display.Send(1, 9600, "x", &error))
            return 2;
        return Says(error, {"客显端口打不开：" + port.Device().string(), "没有使用该串口的权限",
                            "dialout 组"})
                   ? 0
                   : 1;
    });
    EXPECT_EQ(result, 0);
}

}  // namespace
}  // namespace pos
