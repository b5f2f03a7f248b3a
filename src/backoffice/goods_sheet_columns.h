#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "sheets/sheet.h"

namespace pos {

// The columns of a goods list in a spreadsheet, found by their header texts
// (Chinese or English, the names shops use, any letter case, spaces around
// ignored).
struct GoodsSheetColumns {
    std::optional<std::size_t> goodsId;  // 商品编码 / GoodsID: required
    std::optional<std::size_t> code;     // 条码, 商品条码 / Code: the main barcode
    std::optional<std::size_t> name;     // 品名规格, 商品名称 / GdsName: required
    std::optional<std::size_t> unit;     // 单位 / Unit: required
    std::optional<std::size_t> price;    // 进价, 进货价 / Price
    std::optional<std::size_t> price1;   // 售价, 零售价 / Price1: required
    // 条码1, 条码2 … / Barcode1 …, and the columns under one merged 附加条码
    // heading: extra barcodes, in order.
    std::vector<std::size_t> barcodes;
};

// The header row read: the columns, or why the file cannot be taken (a
// required column missing, a column named twice).
struct GoodsHeader {
    GoodsSheetColumns columns;
    std::vector<std::string> problems;
    std::vector<std::string> unused;  // the named columns the station has no place for
    std::size_t recognised = 0;       // columns taken, to tell a header from a title
};
// `mergesUnknown`: the file cannot tell merged cells (CSV), so the empty
// headings right after a 附加条码 heading are taken as merged into it.
GoodsHeader ReadGoodsHeader(const std::vector<std::string>& header, bool mergesUnknown = true);

// The header row of a sheet: the first of its first few rows that names every
// required column (a title or a note may stand above it), or, when none does,
// the one that names the most, with its problems. A heading merged over
// several columns (xlsx) names each of them.
struct FoundGoodsHeader {
    std::size_t row = 0;  // index into the sheet's rows
    GoodsHeader header;
};
inline constexpr std::size_t kHeaderSearchRows = 10;
FoundGoodsHeader FindGoodsHeader(const sheets::Sheet& sheet);

// The header the station writes, with `extraBarcodes` columns 条码1 … at the end.
std::vector<std::string> GoodsSheetHeader(std::size_t extraBarcodes);

// The longest text a goods column holds, in characters.
inline constexpr std::size_t kGoodsTextLimit = 255;

}  // namespace pos
