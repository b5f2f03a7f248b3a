#pragma once

namespace pos {

// The question when the system knows no printer. Lines end in CR LF.
inline constexpr const char* kNoPrinterQuestion =
    "你的系统没有安装打印机，在没有接通打印机或没有打开打印机电源的情况下，使用本软件的打印功能可能"
    "会引起假死机!\r\n"
    "建议你先安装打印机！按任务栏的 \"开始\" 按钮－》按 \"设置\" －》按 \"打印机\" "
    "进入打印机窗口－》按 \"添加打印机\" －》按 \"下一步\" －》选 \"本地打印机\"  按 \"下一步\" "
    "－》选 \"LPT1\" 按 \"下一步\" －》任选一个按 \"下一步\",然后一直按 \"下一步\",直到出现 "
    "\"完成\" ,按\"完成\"完成!\r\n"
    "现在退出此程序吗？是(Y)/否(N)";

inline constexpr const char* kApplicationTitle = "恒远税控POS";

}  // namespace pos
