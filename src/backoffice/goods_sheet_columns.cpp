#include "backoffice/goods_sheet_columns.h"

#include <string_view>

#include "data/connection.h"

namespace pos {
namespace {

std::string Folded(std::string_view text) {
    std::size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string_view::npos)
        return {};
    std::size_t end = text.find_last_not_of(" \t\r\n");
    return data::FoldCase(text.substr(begin, end - begin + 1));
}

bool IsOneOf(const std::string& folded, std::initializer_list<std::string_view> names) {
    for (std::string_view name : names) {
        if (folded == data::FoldCase(name))
            return true;
    }
    return false;
}

// "条码2", "Barcode3", "附加条码", "附加条码1": a further barcode of the article.
bool IsExtraBarcode(const std::string& folded) {
    for (std::string_view stem : {"条码", "条形码", "barcode", "附加条码", "extrabarcode"}) {
        if (folded.rfind(stem, 0) != 0)
            continue;
        std::string_view rest = std::string_view(folded).substr(stem.size());
        bool digits = !rest.empty() && rest.find_first_not_of("0123456789") == std::string::npos;
        bool bareExtra = rest.empty() && (stem == "附加条码" || stem == "extrabarcode");
        if (digits || bareExtra)
            return true;
    }
    return folded == "goodsbarid";
}

struct Named {
    std::optional<std::size_t> GoodsSheetColumns::*member;
    const char* caption;
    bool required;
    std::initializer_list<std::string_view> names;
};

const Named kNamedColumns[] = {
    {&GoodsSheetColumns::goodsId, "商品编码", true, {"商品编码", "商品编号", "GoodsID"}},
    {&GoodsSheetColumns::code, "条码", false, {"条码", "条形码", "Code", "Barcode"}},
    {&GoodsSheetColumns::name,
     "品名规格",
     true,
     {"品名规格", "品名", "商品名称", "GdsName", "Name"}},
    {&GoodsSheetColumns::unit, "单位", true, {"单位", "基本单位", "Unit"}},
    {&GoodsSheetColumns::price, "进价", false, {"进价", "Price", "PurchasePrice"}},
    {&GoodsSheetColumns::price1, "售价", true, {"售价", "单价", "Price1", "SalePrice"}},
};

}  // namespace

GoodsHeader ReadGoodsHeader(const std::vector<std::string>& header) {
    GoodsHeader result;
    for (std::size_t i = 0; i < header.size(); ++i) {
        const std::string folded = Folded(header[i]);
        bool known = false;
        for (const Named& named : kNamedColumns) {
            if (!IsOneOf(folded, named.names))
                continue;
            known = true;
            std::optional<std::size_t>& column = result.columns.*named.member;
            if (column) {
                result.problems.push_back(std::string("“") + named.caption + "”列出现了两次（第 " +
                                          std::to_string(*column + 1) + " 列和第 " +
                                          std::to_string(i + 1) + " 列）");
            } else {
                column = i;
            }
        }
        if (!known && IsExtraBarcode(folded))
            result.columns.barcodes.push_back(i);
        // Any other column (a category, a supplier) is not the station's and is left out.
    }
    for (const Named& named : kNamedColumns) {
        if (named.required && !(result.columns.*named.member)) {
            result.problems.push_back(std::string("表头缺少“") + named.caption + "”列");
        }
    }
    return result;
}

std::vector<std::string> GoodsSheetHeader(std::size_t extraBarcodes) {
    std::vector<std::string> header = {"商品编码", "条码", "品名规格", "单位", "进价", "售价"};
    for (std::size_t i = 1; i <= extraBarcodes; ++i)
        header.push_back("条码" + std::to_string(i));
    return header;
}

}  // namespace pos
