#include "backoffice/goods_initialisation.h"

#include <functional>

#include "data/station_databases.h"
#include "data/transaction.h"
#include "sale/code_classification.h"

namespace pos {
namespace {

constexpr const char* kUTemp = "select * from UTemp";
constexpr const char* kCopiedGoods = "select * from TempGoods where GoodsID=:x";
constexpr const char* kCopiedGoodsAppend = "select top 1 * from TempGoods";
constexpr const char* kCopiedBarcodesAppend = "select top 1 * from TempGoodsList";

// Runs the steps as one transaction. Tables made or dropped by steps that were
// undone must not linger in the connection's knowledge of the schema.
void AllOrNothing(data::Connection& connection, const std::function<void()>& steps) {
    try {
        data::Transaction transaction(connection);
        steps();
        transaction.Commit();
    } catch (...) {
        connection.SchemaChanged();
        throw;
    }
}

}  // namespace

std::string ScanKey(const std::string& scanned) {
    return IsScaleLabel(scanned) ? scanned.substr(0, 7) : scanned;
}

GoodsInitialisation::GoodsInitialisation(data::StationDatabases& databases,
                                         GoodsMaintenance& maintenance)
    : databases_(databases),
      maintenance_(maintenance),
      ADOQuery1(databases.sales),
      ADOQuery3(databases.goods),
      ADOQuery5(databases.goods) {}

std::optional<bool> GoodsInitialisation::StoredUseTemp() {
    ADOQuery1.SetSql(kUTemp);
    ADOQuery1.Open();
    std::optional<bool> useTemp;
    if (!ADOQuery1.IsEmpty())
        useTemp = ADOQuery1.FieldByName("UseTemp").AsBool();
    ADOQuery1.Close();
    return useTemp;
}

void GoodsInitialisation::StoreUseTemp(bool useTemp) {
    ADOQuery1.SetSql(kUTemp);
    ADOQuery1.Open();
    if (!ADOQuery1.IsEmpty()) {
        ADOQuery1.Edit();
        ADOQuery1.SetField("UseTemp", useTemp);
        ADOQuery1.Post();
    }
    ADOQuery1.Close();
}

void GoodsInitialisation::Exec(const char* statement) {
    ADOQuery3.SetSql(statement);
    ADOQuery3.ClearParams();
    ADOQuery3.Exec();
}

void GoodsInitialisation::Start() {
    // The flag and the working tables live in two files, so no transaction
    // spans both. The tables come first: a stop before the flag is stored
    // leaves tables of an initialisation marked finished, never one marked
    // under way without them. Such tables (also left by a stop in the middle
    // of finishing) are stale and go when the next initialisation starts.
    const bool finished = StoredUseTemp().value_or(false);
    AllOrNothing(databases_.goods, [this, finished] {
        if (finished && databases_.goods.TableExists("TempGoods"))
            Exec("drop table TempGoods");
        if (finished && databases_.goods.TableExists("TempGoodsList"))
            Exec("drop table TempGoodsList");
        Exec("select top 1 * into TempGoods from Goods");
        Exec("delete from TempGoods");
        Exec("select top 1 * into TempGoodsList from GoodsIDList");
        Exec("delete from TempGoodsList");
    });
    StoreUseTemp(false);
}

ScanResult GoodsInitialisation::Scan(const std::string& scanned) {
    ScanResult result;
    if (!maintenance_.FindByKey(ScanKey(scanned)))
        return result;
    result.shown = maintenance_.CurrentItem();
    const data::Query& found = maintenance_.Results();
    const data::Value goodsId = found.FieldByName("GoodsID");

    ADOQuery3.SetSql(kCopiedGoods);
    ADOQuery3.ClearParams();
    ADOQuery3.SetParam("x", goodsId);
    ADOQuery3.Open();
    const bool copied = !ADOQuery3.IsEmpty();
    ADOQuery3.Close();
    if (copied) {
        result.outcome = ScanOutcome::AlreadyCopied;
        return result;
    }

    // The item and its barcodes arrive together, or a later scan finds it missing.
    AllOrNothing(databases_.goods, [&] {
        ADOQuery3.SetSql(kCopiedGoodsAppend);
        ADOQuery3.Open();
        ADOQuery3.Append();
        ADOQuery3.SetField("GoodsID", goodsId);
        ADOQuery3.SetField("Code", found.FieldByName("Code").AsText());
        ADOQuery3.SetField("Price", found.FieldByName("Price"));
        ADOQuery3.SetField("Price1", found.FieldByName("Price1"));
        ADOQuery3.SetField("GdsName", found.FieldByName("GdsName"));
        ADOQuery3.SetField("Unit", found.FieldByName("Unit"));
        ADOQuery3.Post();
        ADOQuery3.Close();

        ADOQuery5.SetSql(kBarcodesOfGoods);
        ADOQuery5.ClearParams();
        ADOQuery5.SetParam("x", goodsId);
        ADOQuery5.Open();
        if (ADOQuery5.IsEmpty())
            return;
        ADOQuery3.SetSql(kCopiedBarcodesAppend);
        ADOQuery3.Open();
        for (ADOQuery5.First(); !ADOQuery5.Eof(); ADOQuery5.Next()) {
            ADOQuery3.Append();
            for (const char* column : {"GoodsBarID", "GoodsID", "Type", "Optime"})
                ADOQuery3.SetField(column, ADOQuery5.FieldByName(column));
            ADOQuery3.Post();
        }
        ADOQuery3.Close();
        ADOQuery5.Close();
    });
    result.outcome = ScanOutcome::Copied;
    return result;
}

bool GoodsInitialisation::Finish(bool replace) {
    data::Connection& goods = databases_.goods;
    bool replaced = false;
    try {
        AllOrNothing(goods, [&] {
            // A start that failed, or a file copied in by hand, may have left
            // the initialisation marked without its tables.
            const bool scanCopied = goods.TableExists("TempGoods");
            const bool barcodesCopied = goods.TableExists("TempGoodsList");
            if (replace && scanCopied && barcodesCopied) {
                Exec("drop table Goods");
                Exec("drop table GoodsIDList");
                Exec("select * into Goods from TempGoods");
                Exec("select * into GoodsIDList from TempGoodsList");
                replaced = true;
            }
            if (scanCopied)
                Exec("drop table TempGoods");
            if (barcodesCopied)
                Exec("drop table TempGoodslist");
        });
    } catch (...) {
        // The scan is still in the working tables: the initialisation goes on,
        // so it can be finished again.
        try {
            StoreUseTemp(false);
        } catch (...) {
            // The first failure is the one to report.
        }
        throw;
    }
    // The result set's rows stood for rows of the goods file that is gone.
    if (replaced)
        maintenance_.CloseResults();
    return replaced;
}

}  // namespace pos
