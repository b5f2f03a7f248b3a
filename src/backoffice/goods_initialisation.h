#pragma once

#include <optional>
#include <string>

#include "backoffice/goods_maintenance.h"

namespace pos {

namespace data {
struct StationDatabases;
}

inline constexpr const char* kScannedGoodsUnknown = "找不到此商品,请增加此商品后，在扫描进去!";
inline constexpr const char* kScannedGoodsCopied = "已存在此商品编号！";
inline constexpr const char* kNoScanToReplaceWith =
    "没有找到扫描的商品数据，现在的商品数据库没有被替换。";
inline constexpr const char* kReplaceGoodsFileQuestion =
    "是否用你刚刚扫描的商品的数据库替换现在的数据库？";

enum class ScanOutcome {
    NotFound,  // "找不到此商品,请增加此商品后，在扫描进去!": nothing changed
    AlreadyCopied,  // "已存在此商品编号！": the item is shown, nothing copied
    Copied,         // the item is shown and copied with all its extra barcodes
};

struct ScanResult {
    ScanOutcome outcome = ScanOutcome::NotFound;
    GoodsFields shown;  // the item found, as the page shows it
};

// Rebuilding the goods file from the goods scanned: the scanned items and
// their extra barcodes are collected in TempGoods and TempGoodsList, and at the
// end replace Goods and GoodsIDList. The flag in UTemp (sales database) says an
// initialisation is under way, so one may span several runs.
class GoodsInitialisation {
public:
    GoodsInitialisation(data::StationDatabases& databases, GoodsMaintenance& maintenance);

    // The flag of the first UTemp row: true when no initialisation is under
    // way. nullopt when UTemp has no row (no initialisation under way either).
    std::optional<bool> StoredUseTemp();
    // Stores the flag in the first UTemp row; nothing without a row.
    void StoreUseTemp(bool useTemp);

    // Makes the two empty working tables, shaped like the goods tables (both
    // or neither), then marks an initialisation as under way. On a failure
    // nothing is marked.
    void Start();
    // The goods item whose main barcode or number is the scanned text (the
    // goods key of a scale label) becomes the current row of the result set and
    // is copied once, with all its extra barcodes, in one transaction.
    ScanResult Scan(const std::string& scanned);
    // With `replace`, Goods and GoodsIDList become the working tables' copies;
    // in any case the working tables that exist go. All of it is one
    // transaction: a failure leaves the old goods file whole, keeps the scan,
    // and marks the initialisation as under way again before the error is
    // passed on. True when the goods file was replaced; without both working
    // tables there is nothing to replace it with, and it stays.
    bool Finish(bool replace);

private:
    void Exec(const char* statement);

    data::StationDatabases& databases_;
    GoodsMaintenance& maintenance_;
    data::Query useTempFlag_;      // UTemp
    data::Query working_;          // statements and the working tables
    data::Query scannedBarcodes_;  // extra barcodes of a scanned item
};

// The lookup key of a scanned text: the goods key of a scale label, otherwise the text.
std::string ScanKey(const std::string& scanned);

}  // namespace pos
