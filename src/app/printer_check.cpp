/*
 * Builds the start-up question shown when the station's printer cannot take receipts, or nothing
 * when it can. The device is resolved from workDir, and DescribePrinterDevice names it in the
 * text.
 */
#include "app/printer_check.h"

#include "platform/printer_device.h"

namespace pos {

std::optional<std::string> NoPrinterQuestion(std::string_view printerName,
                                             const std::filesystem::path& workDir) {
    const std::filesystem::path device = ResolvePrinterDevice(printerName, workDir);
    const PrinterReadiness readiness = CheckPrinterDevice(device);
    if (readiness == PrinterReadiness::Ready)
        return std::nullopt;
    // Any readiness other than Ready or Missing is reported as not writable.
    const char* state = readiness == PrinterReadiness::Missing ? "找不到" : "不能写入";
    return "你的系统没有安装打印机，在没有接通打印机或没有打开打印机电源的情况下，使用本软件的打印"
           "功能可能会引起假死机!\r\n"
           "本站点的打印机 " +
           DescribePrinterDevice(device) + " " + state +
           "。建议你先接好打印机并打开电源，然后在本站点的文件夹中把 lpt1 建成指向打印机设备的链接"
           "（例如 ln -s /dev/usb/lp0 lpt1），或在 setup.ini 的 [Devices] 节中写上 "
           "LPT1=/dev/usb/lp0；再让运行本程序的用户可以写入打印机（Debian 上把用户加入 lp "
           "组：sudo usermod -aG lp 用户名，然后重新登录）。\r\n"
           "现在退出此程序吗？是(Y)/否(N)";
}

}  // namespace pos
