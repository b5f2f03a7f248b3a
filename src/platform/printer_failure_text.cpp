/*
 * Maps the errno of a failed printer open or write to a Chinese message the cashier can act on. A
 * single switch does it, with related codes sharing a case: the two no-device codes, the missing
 * path and not-a-directory, the two permission codes, and the two disk-full codes. Any other
 * value, zero included, gets the general check-everything text in the default branch.
 */
#include "platform/printer_failure_text.h"

#include <cerrno>

namespace pos {

std::string PrinterFailureReason(int error) {
    switch (error) {
        case ENXIO:
        case ENODEV:
            return "打印机没有连接、没有开机，或打印队列没有运行。请检查打印机的电源和数据线，确认"
                   "打"
                   "印机已开机，然后再试。";
        case ENOENT:
        case ENOTDIR:
            // The missing-device text offers two ways to reach a printer on another port: a lpt1
            // link in the station folder, or an LPT1 entry in the [Devices] section of setup.ini.
            return "找不到打印机设备，打印机可能没有接上或没有开机。请接好数据线、打开打印机电源；"
                   "如"
                   "果打印机接在别的端口，请在本站点的文件夹中把 lpt1 建成指向它的链接（例如 ln -s "
                   "/dev/usb/lp0 lpt1），或在 setup.ini 的 [Devices] 节中写上 "
                   "LPT1=/dev/usb/lp0，然后再试。";
        case EPIPE:
            return "打印中途与打印机的连接断开了（打印队列已停止接收）。请检查打印机的电源、数据线"
                   "和打"
                   "印队列，然后再试。";
        case EACCES:
        case EPERM:
            return "没有写入打印机的权限。请把运行本程序的用户加入 lp 组（sudo usermod -aG lp "
                   "用户名，然后重新登录），或改正该设备的权限，然后再试。";
        case EBUSY:
            return "打印机正被其他程序使用。请等其他程序打印完或把它关闭，然后再试。";
        case EIO:
            return "打印机出错，可能缺纸、卡纸、机盖没有盖好，或打印中途断了电。请检查打印机和纸张"
                   "，"
                   "然后再试。";
        case ETIMEDOUT:
            return "打印机没有响应。请检查打印机是否开机、有纸，数据线是否接好，然后再试。";
        case ENOSPC:
        case EDQUOT:
            return "设备或磁盘已满，打印内容写不进去。lpt1 是收集打印内容的普通文件时，请腾出磁盘空"
                   "间；否则请检查打印机，然后再试。";
        case EROFS:
            return "打印机所在的磁盘是只读的。请检查本站点文件夹中的 lpt1，然后再试。";
        case EISDIR:
            return "这是一个文件夹，不是打印机。请把本站点文件夹中的 lpt1 "
                   "换成指向打印机设备的链接或"
                   "一个普通文件，然后再试。";
        case EAGAIN:
            return "打印机暂时不能接收数据。请稍等片刻，然后再试。";
        case EBADF:
            return "打印机没有打开。请再试一次；如果反复出现，请联系维护人员。";
        default:
            return "请检查打印机的电源、数据线和纸张，以及本站点文件夹中的 lpt1，然后再试。";
    }
}

}  // namespace pos
