#include "platform/receipt_layout.h"

#include "common/gbk.h"
#include "common/number_text.h"

namespace pos {
namespace {

std::string Line(std::string_view utf8) {
    return ToGbk(utf8) + "\n";
}
std::string Separator(std::size_t width) {
    return std::string(width, '=') + "\n";
}

bool IsNarrow(std::string_view printerWidth) {
    return printerWidth == "32";
}

// Byte columns of an item line.
struct ItemColumns {
    std::size_t nameLimit;  // longest name printed whole
    std::size_t nameKept;   // bytes of a longer name kept before ".."
    std::size_t price;
    std::size_t quantity;
};
constexpr ItemColumns kNarrowItem{10, 8, 7, 4};
constexpr ItemColumns kWideItem{16, 14, 8, 5};

// A cut may keep only the lead byte of a double-byte character, which the
// printer would pair with the following dot. The test is the receipt's
// established one, not a GBK decode, so receipts look as they always have: the
// byte before must be in 0x22..0x80 and the last byte below 0x21 or above 0x81
// (a last byte of exactly 0x81 stays).
void MarkSplitCharacter(std::string& kept) {
    if (kept.size() < 2) {
        return;
    }
    auto first = static_cast<unsigned char>(kept[kept.size() - 2]);
    auto second = static_cast<unsigned char>(kept[kept.size() - 1]);
    if (first >= 0x22 && first <= 0x80 && (second < 0x21 || second > 0x81)) {
        kept.back() = '.';
    }
}

std::string NameField(std::string_view gbkName, const ItemColumns& columns) {
    if (gbkName.size() <= columns.nameLimit) {
        return PadBytes(gbkName, columns.nameLimit) + " ";
    }
    std::string kept = CutBytes(gbkName, columns.nameKept);
    MarkSplitCharacter(kept);
    return kept + ".. ";
}

// Cut or padded to exactly width bytes, then the column gap.
std::string FixedField(std::string_view gbkText, std::size_t width) {
    return PadBytes(CutBytes(gbkText, width), width) + " ";
}

constexpr std::size_t kTenderedWidth = 12;

}  // namespace

std::string PrintHeader32(std::string_view companyName, std::string_view address,
                          std::string_view telephone) {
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
    return IsNarrow(printerWidth) ? PrintHeader32(companyName, address, telephone)
                                  : PrintHeader40(companyName, address, telephone);
}

std::string PrintItemLine(std::string_view name, std::string_view unitPrice,
                          std::string_view quantity, std::string_view amount,
                          std::string_view printerWidth) {
    const ItemColumns& columns = IsNarrow(printerWidth) ? kNarrowItem : kWideItem;
    return NameField(ToGbk(name), columns) + FixedField(ToGbk(unitPrice), columns.price) +
           FixedField(ToGbk(quantity), columns.quantity) + ToGbk(amount) + "\n";
}

std::string PrintFooter(std::string_view total, std::string_view tendered, std::string_view change,
                        std::string_view ticketNumber, std::string_view date,
                        std::string_view printerWidth) {
    // Converted first: a tendered text that is not an amount fails before any
    // byte of the footer exists.
    const std::string formatted = ToMoney(tendered).Format00();
    const std::string paid = PadBytes(CutBytes(formatted, kTenderedWidth), kTenderedWidth);
    const std::string totalText(total), changeText(change), ticketText(ticketNumber),
        dateText(date);
    if (IsNarrow(printerWidth)) {
        return Separator(32) + Line("总计:" + std::string(16, ' ') + totalText) +
               Line("付金额:" + paid + "找零:" + changeText) + Line("单据号:" + ticketText) +
               Line("日期:" + dateText) + Separator(32);
    }
    return Separator(40) + Line("总计:" + std::string(26, ' ') + totalText) +
           Line("付金额: " + paid + " 找零: " + changeText) +
           Line(ticketText + std::string(4, ' ') + dateText) + Separator(40);
}

std::string DeletionNote(std::string_view goodsName, std::string_view quantityText) {
    return Line("**商品:" + std::string(goodsName) + "已经删除" +
                "(数量:" + std::string(quantityText) + ")");
}

}  // namespace pos
