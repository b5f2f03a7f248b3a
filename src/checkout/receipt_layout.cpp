/*
 * Builds receipt headers for a 32- or 40-column printer. Line converts a UTF-8 string to GBK and
 * appends a line feed. Separator draws a row of '=' as wide as the paper.
 */
#include "checkout/receipt_layout.h"

#include "common/gbk.h"

namespace pos {
namespace {

// Only text that passes through Line is converted; the bare spaces and '=' rows are ASCII, which
// GBK encodes unchanged.
std::string Line(std::string_view utf8) {
    return ToGbk(utf8) + "\n";
}
std::string Separator(std::size_t width) {
    return std::string(width, '=') + "\n";
}

}  // namespace

std::string PrintHeader32(std::string_view companyName, std::string_view address,
                          std::string_view telephone) {
    // Only the company name line is indented, by 7 spaces on narrow paper and 11 on wide.
    return std::string(7, ' ') + Line(companyName) + Line("地址:" + std::string(address)) +
           Line("电话:" + std::string(telephone)) + Line("名称       单价    数量 小计") +
           Separator(32);
}

std::string PrintHeader40(std::string_view companyName, std::string_view address,
                          std::string_view telephone) {
    return std::string(11, ' ') + Line(companyName) + Line("地址:" + std::string(address)) +
           Line("电话:" + std::string(telephone)) + Line("名称             单价     数量  小计") +
           Separator(40);
}

std::string PrintHeader(std::string_view printerWidth, std::string_view companyName,
                        std::string_view address, std::string_view telephone) {
    // Only the exact text "32" selects narrow paper; for example "40", "58" and "" all get the
    // 40-column header.
    return printerWidth == "32" ? PrintHeader32(companyName, address, telephone)
                                : PrintHeader40(companyName, address, telephone);
}

}  // namespace pos
