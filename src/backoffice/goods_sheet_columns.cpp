/*
 * Finds a goods sheet's heading row and maps its headings to the station's goods columns.
 * FindGoodsHeader tries each of the first kHeaderSearchRows rows, first spreading each merged
 * heading over its range with WithMergedHeadings, then has ReadGoodsHeader compare each trimmed,
 * case-folded heading with the names in kNamedColumns and the extra barcode names. The first row
 * without problems is taken, otherwise the row that recognised the most headings. GoodsSheetHeader
 * gives the headings a goods sheet is written with.
 */
#include "backoffice/goods_sheet_columns.h"

#include <string_view>

#include "data/connection.h"
#include "sheets/sheet_builder.h"

namespace pos {
namespace {

// Only space, tab, CR and LF are trimmed, at both ends; an all-blank text gives "".
std::string Trimmed(std::string_view text) {
    std::size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string_view::npos)
        return {};
    std::size_t end = text.find_last_not_of(" \t\r\n");
    // " Unit\t" gives begin 1 and end 4, so substr(1, 4) is "Unit".
    return std::string(text.substr(begin, end - begin + 1));
}

std::string Folded(std::string_view text) {
    return data::FoldCase(Trimmed(text));
}

// Each name is folded the same way as the heading, so "goodsid" matches "GoodsID".
bool IsOneOf(const std::string& folded, std::initializer_list<std::string_view> names) {
    for (std::string_view name : names) {
        if (folded == data::FoldCase(name))
            return true;
    }
    return false;
}

// "条码2", "Barcode3", "附加条码", "附加条码1": a further barcode of the article.
enum class ExtraBarcodeName { None, Numbered, Bare };
// "barcode3" starts with "barcode" and leaves "3", so it is Numbered; "附加条码" leaves nothing and is
// one of the three bare stems, so it is Bare.
ExtraBarcodeName ExtraBarcodeNameOf(const std::string& folded) {
    for (std::string_view stem :
         {"条码", "条形码", "商品条码", "barcode", "附加条码", "辅助条码", "extrabarcode"}) {
        // rfind from position 0 succeeds only when the heading starts with the stem.
        if (folded.rfind(stem, 0) != 0)
            continue;
        std::string_view rest = std::string_view(folded).substr(stem.size());
        bool digits = !rest.empty() && rest.find_first_not_of("0123456789") == std::string::npos;
        bool bareExtra =
            rest.empty() && (stem == "附加条码" || stem == "辅助条码" || stem == "extrabarcode");
        if (digits)
            return ExtraBarcodeName::Numbered;
        if (bareExtra)
            return ExtraBarcodeName::Bare;
    }
    return folded == "goodsbarid" ? ExtraBarcodeName::Bare : ExtraBarcodeName::None;
}

// The column the heading fills, its caption for messages, whether the header needs it, and the
// headings that name it.
struct Named {
    std::optional<std::size_t> GoodsSheetColumns::*member;
    const char* caption;
    bool required;
    std::initializer_list<std::string_view> names;
};

const Named kNamedColumns[] = {
    {&GoodsSheetColumns::goodsId, "商品编码", true, {"商品编码", "商品编号", "货号", "GoodsID"}},
    {&GoodsSheetColumns::code,
     "条码",
     false,
     {"条码", "条形码", "商品条码", "主条码", "Code", "Barcode"}},
    {&GoodsSheetColumns::name,
     "品名规格",
     true,
     {"品名规格", "品名", "商品名称", "名称", "GdsName", "Name"}},
    {&GoodsSheetColumns::unit, "单位", true, {"单位", "基本单位", "计量单位", "Unit"}},
    {&GoodsSheetColumns::price,
     "进价",
     false,
     {"进价", "进货价", "成本价", "Price", "PurchasePrice"}},
    {&GoodsSheetColumns::price1,
     "售价",
     true,
     {"售价", "单价", "零售价", "销售价", "Price1", "SalePrice"}},
};

using sheets::kMaxColumns;

// The row's cells with the text of each merged range copied into all of it.
std::vector<std::string> WithMergedHeadings(const sheets::Sheet& sheet, std::size_t row) {
    std::vector<std::string> cells = sheet.rows[row].cells;
    const std::size_t line = sheet.rows[row].line;
    for (const sheets::MergedCells& m : sheet.merged) {
        // Only ranges that start on this row's line are spread; one starting past the row's cells
        // or ending at or past kMaxColumns is skipped.
        if (line != m.firstLine || m.firstColumn >= cells.size() || m.lastColumn >= kMaxColumns)
            continue;
        if (cells.size() <= m.lastColumn)
            cells.resize(m.lastColumn + 1);
        // A range over columns 6 to 8 with "附加条码" in 6 gives 7 and 8 the same heading, so all
        // three become extra barcode columns.
        for (std::size_t c = m.firstColumn + 1; c <= m.lastColumn; ++c)
            cells[c] = cells[m.firstColumn];
    }
    return cells;
}

}  // namespace

GoodsHeader ReadGoodsHeader(const std::vector<std::string>& header, bool mergesUnknown) {
    GoodsHeader result;
    bool underMergedBarcodes = false;
    for (std::size_t i = 0; i < header.size(); ++i) {
        const std::string folded = Folded(header[i]);
        // A heading merged over several columns is read in its first one only:
        // the empty ones after a 附加条码 heading are its further barcodes.
        if (folded.empty()) {
            // Empty headings are never listed as unused; in a CSV, those right after a bare 附加条码
            // heading become barcode columns.
            if (underMergedBarcodes && mergesUnknown)
                result.columns.barcodes.push_back(i);
            continue;
        }
        // Any heading with text ends a run of empties under a 附加条码 heading.
        underMergedBarcodes = false;
        bool known = false;
        for (const Named& named : kNamedColumns) {
            if (!IsOneOf(folded, named.names))
                continue;
            known = true;
            std::optional<std::size_t>& column = result.columns.*named.member;
            // "商品编码" in column 1 and "货号" in column 4 keep column 1 and add a problem naming 第 1 列
            // and 第 4 列.
            if (column) {
                result.problems.push_back(std::string("“") + named.caption + "”列出现了两次（第 " +
                                          std::to_string(*column + 1) + " 列和第 " +
                                          std::to_string(i + 1) + " 列）");
            } else {
                column = i;
            }
        }
        // A known name wins, so "条码" is the main barcode and never an extra one.
        const ExtraBarcodeName extra = known ? ExtraBarcodeName::None : ExtraBarcodeNameOf(folded);
        if (extra != ExtraBarcodeName::None) {
            result.columns.barcodes.push_back(i);
            underMergedBarcodes = extra == ExtraBarcodeName::Bare;
            known = true;
        }
        if (known)
            ++result.recognised;
        else
            result.unused.push_back(Trimmed(header[i]));
    }
    for (const Named& named : kNamedColumns) {
        // Each missing required column adds its own problem, in the table's order.
        if (named.required && !(result.columns.*named.member)) {
            result.problems.push_back(std::string("表头缺少“") + named.caption + "”列");
        }
    }
    return result;
}

FoundGoodsHeader FindGoodsHeader(const sheets::Sheet& sheet) {
    FoundGoodsHeader best;
    bool found = false;
    // A CSV sheet has no name; a workbook's tells its merged cells.
    const bool mergesUnknown = sheet.name.empty();
    for (std::size_t i = 0; i < sheet.rows.size() && i < kHeaderSearchRows; ++i) {
        GoodsHeader header = ReadGoodsHeader(WithMergedHeadings(sheet, i), mergesUnknown);
        if (header.problems.empty())
            return {i, std::move(header)};
        // The strict comparison keeps the earlier row on a tie; with no rows at all, best is
        // returned as constructed.
        if (!found || header.recognised > best.header.recognised) {
            best = {i, std::move(header)};
            found = true;
        }
    }
    return best;
}

std::vector<std::string> GoodsSheetHeader(std::size_t extraBarcodes) {
    std::vector<std::string> header = {"商品编码", "条码", "品名规格", "单位", "进价", "售价"};
    // Two extra barcodes add "条码1" and "条码2", which ExtraBarcodeNameOf reads back as numbered
    // extra barcodes.
    for (std::size_t i = 1; i <= extraBarcodes; ++i)
        header.push_back("条码" + std::to_string(i));
    return header;
}

}  // namespace pos
