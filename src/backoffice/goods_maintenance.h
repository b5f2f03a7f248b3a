#pragma once

#include <string>

#include "common/date_time.h"
#include "data/query.h"

namespace pos {

namespace data {
class Connection;
}

// The eight fields of a goods item as the goods page shows and takes them.
struct GoodsFields {
    std::string name;      // GdsName
    std::string goodsId;   // GoodsID, the key
    std::string code;      // Code, the main barcode
    std::string barcode1;  // first extra barcode
    std::string barcode2;  // second extra barcode
    std::string unit;      // Unit
    std::string price;     // Price, the purchase price
    std::string price1;    // Price1, the selling price

    bool operator==(const GoodsFields&) const = default;
};

// Messages of the goods page.
inline constexpr const char* kBarcode1Exists = "数据库已存在此名字的条码1";
inline constexpr const char* kBarcode2Exists = "数据库已存在此名字的条码2";
inline constexpr const char* kGoodsIdExists = "数据库已存在此商品编号！";
inline constexpr const char* kSaveFailed = "保存中出错！";
inline constexpr const char* kGoodsIdNotFound = "你可能修改了商品编号,找不到修改的资料！";
inline constexpr const char* kBarcodeExists = "已存在此条码！";

enum class AddOutcome {
    MissingField,    // a required field is empty: nothing happens, nothing is said
    Barcode1Exists,  // "数据库已存在此名字的条码1"
    Barcode2Exists,  // "数据库已存在此名字的条码2"
    GoodsIdExists,   // "数据库已存在此商品编号！"
    SaveFailed,      // "保存中出错！": nothing was stored
    Added,
};

enum class ChangeOutcome {
    NoResults,       // no goods found to change: nothing happens
    GoodsIdMissing,  // "你可能修改了商品编号,找不到修改的资料！"
    BarcodeExists,   // "已存在此条码！": stored up to the conflicting barcode
    Changed,
};

// The goods file as the goods page works on it: the result set of the latest
// search (or scan) with its current row, and the single-row lookups and writes.
class GoodsMaintenance {
public:
    explicit GoodsMaintenance(data::Connection& goods);

    // Goods whose number, main barcode or name contains the text; the first is
    // current. True when any was found.
    bool Search(const std::string& text);
    // Goods whose main barcode or number equals the key (a scan).
    bool FindByKey(const std::string& key);
    bool HasResults() const { return results_.IsOpen() && !results_.IsEmpty(); }
    // The result set, for a list that shows it and moves its current row.
    data::Query& Results() { return results_; }
    // Forgets the result set, for when its rows no longer stand for the goods
    // file (the file was rebuilt).
    void CloseResults() { results_.Close(); }

    // The goods item of the current row, with its first two extra barcodes.
    GoodsFields CurrentItem();
    // Steps the current row; false at either end or with no result set.
    bool Previous();
    bool Next();

    // A new goods item with up to two extra barcodes, all in one transaction.
    // `today` dates the barcodes. On SaveFailed, `whyNotSaved` (when given)
    // gets the reason, for the administrator.
    AddOutcome Add(const GoodsFields& fields, DateTime today, std::string* whyNotSaved = nullptr);
    // Rewrites the goods item numbered fields.goodsId and replaces its extra
    // barcodes with the two fields, in that order: a barcode that another item
    // has stops the change there, with the goods row already rewritten and only
    // the barcodes added before it. A price that is not a number throws before
    // anything is stored.
    ChangeOutcome Change(const GoodsFields& fields, DateTime today);
    // Deletes the current row's goods item and all its extra barcodes. False
    // with no goods found.
    bool DeleteCurrent();

private:
    data::Query& Run(data::Query& q, const std::string& sql);
    bool BarcodeInUse(const std::string& barcode);
    void AppendBarcode(const std::string& barcode, const std::string& goodsId, DateTime today);

    data::Connection& goods_;
    data::Query working_;   // single-row lookups and writes
    data::Query results_;   // the result set
    data::Query barcodes_;  // extra barcodes of the item shown
};

// The extra barcodes of a goods item written by the back office.
inline constexpr const char* kBarcodesOfGoods = "select * from GoodsIDList where GoodsID=:x";

}  // namespace pos
