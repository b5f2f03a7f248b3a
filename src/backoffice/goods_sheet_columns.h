#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace pos {

// The columns of a goods list in a spreadsheet, found by their header texts
// (Chinese or English, any letter case, spaces around ignored).
struct GoodsSheetColumns {
    std::optional<std::size_t> goodsId;  // 商品编码 / GoodsID: required
    std::optional<std::size_t> code;     // 条码 / Code: the main barcode
    std::optional<std::size_t> name;     // 品名规格 / GdsName: required
    std::optional<std::size_t> unit;     // 单位 / Unit: required
    std::optional<std::size_t> price;    // 进价 / Price
    std::optional<std::size_t> price1;   // 售价 / Price1: required
    std::vector<std::size_t> barcodes;  // 条码1, 条码2 … / Barcode1 …: extra barcodes, in order
};

// The header row read: the columns, or why the file cannot be taken (a
// required column missing, a column named twice).
struct GoodsHeader {
    GoodsSheetColumns columns;
    std::vector<std::string> problems;
};
GoodsHeader ReadGoodsHeader(const std::vector<std::string>& header);

// The header the station writes, with `extraBarcodes` columns 条码1 … at the end.
std::vector<std::string> GoodsSheetHeader(std::size_t extraBarcodes);

// The longest text a goods column holds, in characters.
inline constexpr std::size_t kGoodsTextLimit = 255;

}  // namespace pos
