#include "backoffice/goods_maintenance.h"

#include <exception>

#include "common/number_text.h"
#include "data/transaction.h"

namespace pos {
namespace {

constexpr const char* kGoodsContaining =
    "select * from goods where (GoodsID like :x)or(Code like :y)or(GdsName like :z)";
constexpr const char* kGoodsByKey = "select * from goods where (code=:x)or(GoodsID=:y)";
constexpr const char* kGoodsByIdOrCode = "select * from goods where (GoodsID=:x)or(code=:y)";
constexpr const char* kGoodsById = "select * from Goods where GoodsID=:x";
constexpr const char* kBarcodeRows = "select * from GoodsIDList where GoodsBarID=:x";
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
    : goods_(goods), ADOQuery3(goods), ADOQuery4(goods), barcodes_(goods) {}

data::Query& GoodsMaintenance::Run(data::Query& q, const std::string& sql) {
    // Parameters outlive the text; a statement must not see the last one's.
    q.SetSql(sql);
    q.ClearParams();
    return q;
}

bool GoodsMaintenance::Search(const std::string& text) {
    Run(ADOQuery4, kGoodsContaining);
    const std::string pattern = "%" + text + "%";
    ADOQuery4.SetParam("x", pattern);
    ADOQuery4.SetParam("y", pattern);
    ADOQuery4.SetParam("z", pattern);
    ADOQuery4.Open();
    return !ADOQuery4.IsEmpty();
}

bool GoodsMaintenance::FindByKey(const std::string& key) {
    Run(ADOQuery4, kGoodsByKey);
    ADOQuery4.SetParam("x", key);
    ADOQuery4.SetParam("y", key);
    ADOQuery4.Open();
    return !ADOQuery4.IsEmpty();
}

GoodsFields GoodsMaintenance::CurrentItem() {
    GoodsFields item;
    item.name = ADOQuery4.FieldByName("GdsName").AsText();
    item.goodsId = ADOQuery4.FieldByName("GoodsID").AsText();
    item.code = ADOQuery4.FieldByName("Code").AsText();
    item.unit = ADOQuery4.FieldByName("Unit").AsText();
    item.price = ADOQuery4.FieldByName("Price").AsText();
    item.price1 = ADOQuery4.FieldByName("Price1").AsText();
    Run(barcodes_, kBarcodesOfGoods);
    barcodes_.SetParam("x", item.goodsId);
    barcodes_.Open();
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
    if (!ADOQuery4.IsOpen() || ADOQuery4.RecNo() <= 1)
        return false;
    ADOQuery4.Prior();
    return true;
}

bool GoodsMaintenance::Next() {
    if (!ADOQuery4.IsOpen() || ADOQuery4.RecNo() >= ADOQuery4.RecordCount())
        return false;
    ADOQuery4.Next();
    return true;
}

bool GoodsMaintenance::BarcodeInUse(const std::string& barcode) {
    Run(ADOQuery3, kBarcodeRows);
    ADOQuery3.SetParam("x", barcode);
    ADOQuery3.Open();
    bool inUse = !ADOQuery3.IsEmpty();
    ADOQuery3.Close();
    return inUse;
}

void GoodsMaintenance::AppendBarcode(const std::string& barcode, const std::string& goodsId,
                                     DateTime today) {
    Run(ADOQuery3, kBarcodeAppend);
    ADOQuery3.Open();
    ADOQuery3.Append();
    ADOQuery3.SetField("GoodsBarID", barcode);
    ADOQuery3.SetField("GoodsID", goodsId);
    ADOQuery3.SetField("Type", 0);
    ADOQuery3.SetField("Optime", today.DateOnly());
    ADOQuery3.Post();
    ADOQuery3.Close();
}

AddOutcome GoodsMaintenance::Add(const GoodsFields& fields, DateTime today,
                                 std::string* whyNotSaved) {
    if (fields.goodsId.empty() || fields.name.empty() || fields.unit.empty() ||
        fields.price1.empty()) {
        return AddOutcome::MissingField;
    }
    if (!fields.barcode1.empty() && BarcodeInUse(fields.barcode1))
        return AddOutcome::Barcode1Exists;
    // The same barcode twice would give one barcode two rows, and the till
    // resolves a barcode only when exactly one row has it.
    if (!fields.barcode2.empty() &&
        (fields.barcode2 == fields.barcode1 || BarcodeInUse(fields.barcode2))) {
        return AddOutcome::Barcode2Exists;
    }
    Run(ADOQuery3, kGoodsByIdOrCode);
    ADOQuery3.SetParam("x", fields.goodsId);
    ADOQuery3.Open();
    if (!ADOQuery3.IsEmpty()) {
        ADOQuery3.Close();
        return AddOutcome::GoodsIdExists;
    }

    // The goods row and its barcodes are stored together or not at all.
    try {
        data::Transaction transaction(goods_);
        Run(ADOQuery3, kGoodsById);
        ADOQuery3.SetParam("x", fields.goodsId);
        ADOQuery3.Open();
        ADOQuery3.Append();
        SetGoodsColumns(ADOQuery3, fields);
        ADOQuery3.Post();
        ADOQuery3.Close();
        if (!fields.barcode1.empty())
            AppendBarcode(fields.barcode1, fields.goodsId, today);
        if (!fields.barcode2.empty())
            AppendBarcode(fields.barcode2, fields.goodsId, today);
        transaction.Commit();
    } catch (const std::exception& e) {
        ADOQuery3.Close();
        if (whyNotSaved != nullptr)
            *whyNotSaved = e.what();
        return AddOutcome::SaveFailed;
    }
    return AddOutcome::Added;
}

ChangeOutcome GoodsMaintenance::Change(const GoodsFields& fields, DateTime today) {
    if (!HasResults())
        return ChangeOutcome::NoResults;
    Run(ADOQuery3, kGoodsById);
    ADOQuery3.SetParam("x", fields.goodsId);
    ADOQuery3.Open();
    if (ADOQuery3.RecordCount() != 1) {
        ADOQuery3.Close();
        return ChangeOutcome::GoodsIdMissing;
    }
    // The item and its barcodes change together or not at all: a barcode of
    // another item leaves the transaction uncommitted, so its end undoes the
    // removal of the old barcodes too.
    data::Transaction transaction(goods_);
    ADOQuery3.Edit();
    SetGoodsColumns(ADOQuery3, fields);
    ADOQuery3.Post();
    ADOQuery3.Close();

    Run(ADOQuery3, kDeleteBarcodesOfGoods);
    ADOQuery3.SetParam("x", fields.goodsId);
    ADOQuery3.Exec();

    for (const std::string* barcode : {&fields.barcode1, &fields.barcode2}) {
        if (barcode->empty())
            continue;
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
    const std::string goodsId = ADOQuery4.FieldByName("GoodsID").AsText();
    data::Transaction transaction(goods_);
    // The barcodes first: the row leaves the result set only once the
    // database has let it go.
    Run(ADOQuery3, kDeleteBarcodesOfGoods);
    ADOQuery3.SetParam("x", goodsId);
    ADOQuery3.Exec();
    ADOQuery4.Delete();
    transaction.Commit();
    return true;
}

}  // namespace pos
