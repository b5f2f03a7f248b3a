/*
 * Backs the goods page's work on the Goods table and its extra barcodes in GoodsIDList through
 * three queries on one connection: results_ holds the latest search or scan, working_ does the
 * single-row lookups and writes, and barcodes_ reads one item's extra barcodes. Every statement
 * goes through Run, which sets the text and clears the last statement's parameters before new ones
 * are bound. Search or FindByKey must open results_ before CurrentItem, Previous, Next or
 * DeleteCurrent have a current row to work on. Add, Change and DeleteCurrent write inside a
 * data::Transaction on the goods connection.
 */
#include "backoffice/goods_maintenance.h"

#include <exception>

#include "common/number_text.h"
#include "data/transaction.h"

namespace pos {
namespace {

// The three LIKE parameters get the same "%text%" pattern in Search, so a match in any one column
// is enough.
constexpr const char* kGoodsContaining =
    "select * from goods where (GoodsID like :x)or(Code like :y)or(GdsName like :z)";
// Both parameters get the same key, so an item whose code or number equals it is found; a key that
// is one item's code and another's number finds both.
constexpr const char* kGoodsByKey = "select * from goods where (code=:x)or(GoodsID=:y)";
constexpr const char* kGoodsByIdOrCode = "select * from goods where (GoodsID=:x)or(code=:y)";
constexpr const char* kGoodsById = "select * from Goods where GoodsID=:x";
// Finds the barcode on any item, not only the one being written.
constexpr const char* kBarcodeRows = "select * from GoodsIDList where GoodsBarID=:x";
// At most one row is read; the query is opened only so that a row can be appended to GoodsIDList.
constexpr const char* kBarcodeAppend = "select top 1 * from GoodsIDList";
constexpr const char* kDeleteBarcodesOfGoods = "delete from GoodsIDList where GoodsID=:x";

// The goods row's columns from the fields; prices are read as currency first,
// so a price that is not a number stores nothing.
void SetGoodsColumns(data::Query& q, const GoodsFields& fields) {
    const Money price = ToMoney(fields.price);
    const Money price1 = ToMoney(fields.price1);
    q.SetField("GoodsID", fields.goodsId);
    q.SetField("Code", fields.code);
    q.SetField("GdsName", fields.name);
    q.SetField("Unit", fields.unit);
    q.SetField("Price", price);
    q.SetField("Price1", price1);
}

}  // namespace

GoodsMaintenance::GoodsMaintenance(data::Connection& goods)
    : goods_(goods), working_(goods), results_(goods), barcodes_(goods) {}

data::Query& GoodsMaintenance::Run(data::Query& q, const std::string& sql) {
    // Parameters outlive the text; a statement must not see the last one's.
    q.SetSql(sql);
    q.ClearParams();
    return q;
}

bool GoodsMaintenance::Search(const std::string& text) {
    Run(results_, kGoodsContaining);
    // The text "米" gives "%米%"; an empty text gives "%%", which LIKE matches against any value
    // that is not null.
    const std::string pattern = "%" + text + "%";
    results_.SetParam("x", pattern);
    results_.SetParam("y", pattern);
    results_.SetParam("z", pattern);
    results_.Open();
    return !results_.IsEmpty();
}

bool GoodsMaintenance::FindByKey(const std::string& key) {
    Run(results_, kGoodsByKey);
    results_.SetParam("x", key);
    results_.SetParam("y", key);
    results_.Open();
    return !results_.IsEmpty();
}

// Reads the current row of results_ as text, so results_ must be open on a row.
GoodsFields GoodsMaintenance::CurrentItem() {
    GoodsFields item;
    item.name = results_.FieldByName("GdsName").AsText();
    item.goodsId = results_.FieldByName("GoodsID").AsText();
    item.code = results_.FieldByName("Code").AsText();
    item.unit = results_.FieldByName("Unit").AsText();
    item.price = results_.FieldByName("Price").AsText();
    item.price1 = results_.FieldByName("Price1").AsText();
    Run(barcodes_, kBarcodesOfGoods);
    barcodes_.SetParam("x", item.goodsId);
    barcodes_.Open();
    // Only the first two rows reach the page; barcode2 stays empty when the item has one extra
    // barcode, and any further ones stay in GoodsIDList unshown.
    if (!barcodes_.Eof()) {
        item.barcode1 = barcodes_.FieldByName("GoodsBarID").AsText();
        barcodes_.Next();
        if (!barcodes_.Eof())
            item.barcode2 = barcodes_.FieldByName("GoodsBarID").AsText();
    }
    barcodes_.Close();
    return item;
}

bool GoodsMaintenance::Previous() {
    // RecNo counts from 1 here: the first row stops Previous, and the row numbered RecordCount
    // stops Next.
    if (!results_.IsOpen() || results_.RecNo() <= 1)
        return false;
    results_.Prior();
    return true;
}

bool GoodsMaintenance::Next() {
    if (!results_.IsOpen() || results_.RecNo() >= results_.RecordCount())
        return false;
    results_.Next();
    return true;
}

bool GoodsMaintenance::BarcodeInUse(const std::string& barcode) {
    Run(working_, kBarcodeRows);
    working_.SetParam("x", barcode);
    working_.Open();
    // Closed before returning, so working_ is free for the next statement.
    bool inUse = !working_.IsEmpty();
    working_.Close();
    return inUse;
}

void GoodsMaintenance::AppendBarcode(const std::string& barcode, const std::string& goodsId,
                                     DateTime today) {
    Run(working_, kBarcodeAppend);
    working_.Open();
    working_.Append();
    working_.SetField("GoodsBarID", barcode);
    working_.SetField("GoodsID", goodsId);
    working_.SetField("Type", 0);
    // Only the date of `today` is stored.
    working_.SetField("Optime", today.DateOnly());
    working_.Post();
    working_.Close();
}

AddOutcome GoodsMaintenance::Add(const GoodsFields& fields, DateTime today,
                                 std::string* whyNotSaved) {
    // Code, price and the extra barcodes may be empty; the four checked here may not.
    if (fields.goodsId.empty() || fields.name.empty() || fields.unit.empty() ||
        fields.price1.empty()) {
        return AddOutcome::MissingField;
    }
    // Only GoodsIDList is searched, so a barcode equal to some item's main barcode in Goods.Code
    // does not stop the add.
    if (!fields.barcode1.empty() && BarcodeInUse(fields.barcode1))
        return AddOutcome::Barcode1Exists;
    // The same barcode twice would give one barcode two rows, and the till
    // resolves a barcode only when exactly one row has it.
    if (!fields.barcode2.empty() &&
        (fields.barcode2 == fields.barcode1 || BarcodeInUse(fields.barcode2))) {
        return AddOutcome::Barcode2Exists;
    }
    Run(working_, kGoodsByIdOrCode);
    working_.SetParam("x", fields.goodsId);
    working_.Open();
    // Closed before returning, so working_ is free for the next call.
    if (!working_.IsEmpty()) {
        working_.Close();
        return AddOutcome::GoodsIdExists;
    }

    // The goods row and its barcodes are stored together or not at all.
    try {
        data::Transaction transaction(goods_);
        // The new number has no row yet, so this opens an empty set on Goods for the new row to be
        // appended to.
        Run(working_, kGoodsById);
        working_.SetParam("x", fields.goodsId);
        working_.Open();
        working_.Append();
        SetGoodsColumns(working_, fields);
        working_.Post();
        working_.Close();
        // AppendBarcode reuses working_, which is why it was closed just before.
        if (!fields.barcode1.empty())
            AppendBarcode(fields.barcode1, fields.goodsId, today);
        if (!fields.barcode2.empty())
            AppendBarcode(fields.barcode2, fields.goodsId, today);
        transaction.Commit();
    } catch (const std::exception& e) {
        // The step that threw may have left working_ open.
        working_.Close();
        if (whyNotSaved != nullptr)
            *whyNotSaved = e.what();
        return AddOutcome::SaveFailed;
    }
    return AddOutcome::Added;
}

ChangeOutcome GoodsMaintenance::Change(const GoodsFields& fields, DateTime today) {
    // A result set is required, though the row rewritten is found by fields.goodsId, not by the
    // current row.
    if (!HasResults())
        return ChangeOutcome::NoResults;
    Run(working_, kGoodsById);
    working_.SetParam("x", fields.goodsId);
    working_.Open();
    // Zero rows, as when the number was edited on the page, gives GoodsIdMissing.
    if (working_.RecordCount() != 1) {
        working_.Close();
        return ChangeOutcome::GoodsIdMissing;
    }
    // The item and its barcodes change together or not at all: a barcode of
    // another item leaves the transaction uncommitted, so its end undoes the
    // removal of the old barcodes too.
    data::Transaction transaction(goods_);
    working_.Edit();
    SetGoodsColumns(working_, fields);
    working_.Post();
    working_.Close();

    // The old barcodes go before the new ones are checked, so a barcode the item keeps is not
    // found in use on itself.
    Run(working_, kDeleteBarcodesOfGoods);
    working_.SetParam("x", fields.goodsId);
    working_.Exec();

    for (const std::string* barcode : {&fields.barcode1, &fields.barcode2}) {
        if (barcode->empty())
            continue;
        // With barcode1 and barcode2 both "690123", barcode1 is appended first, so barcode2 is
        // then found in use and gives BarcodeExists.
        if (BarcodeInUse(*barcode))
            return ChangeOutcome::BarcodeExists;
        AppendBarcode(*barcode, fields.goodsId, today);
    }
    transaction.Commit();
    return ChangeOutcome::Changed;
}

bool GoodsMaintenance::DeleteCurrent() {
    if (!HasResults())
        return false;
    // Read before results_.Delete removes the row it comes from.
    const std::string goodsId = results_.FieldByName("GoodsID").AsText();
    data::Transaction transaction(goods_);
    // The barcodes first: the row leaves the result set only once the
    // database has let it go.
    Run(working_, kDeleteBarcodesOfGoods);
    working_.SetParam("x", goodsId);
    working_.Exec();
    results_.Delete();
    transaction.Commit();
    return true;
}

}  // namespace pos
