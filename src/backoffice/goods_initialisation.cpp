#include "backoffice/goods_initialisation.h"

#include <functional>

#include "data/sqlite_handle.h"
#include "data/station_databases.h"
#include "data/transaction.h"
#include "sale/code_classification.h"
#include "store/till_store_tables.h"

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
      useTempFlag_(databases.sales),
      working_(databases.goods),
      scannedBarcodes_(databases.goods) {}

std::optional<bool> GoodsInitialisation::StoredUseTemp() {
    useTempFlag_.SetSql(kUTemp);
    useTempFlag_.Open();
    std::optional<bool> useTemp;
    if (!useTempFlag_.IsEmpty())
        useTemp = useTempFlag_.FieldByName("UseTemp").AsBool();
    useTempFlag_.Close();
    return useTemp;
}

void GoodsInitialisation::StoreUseTemp(bool useTemp) {
    useTempFlag_.SetSql(kUTemp);
    useTempFlag_.Open();
    if (!useTempFlag_.IsEmpty()) {
        useTempFlag_.Edit();
        useTempFlag_.SetField("UseTemp", useTemp);
        useTempFlag_.Post();
    }
    useTempFlag_.Close();
}

void GoodsInitialisation::Exec(const char* statement) {
    working_.SetSql(statement);
    working_.ClearParams();
    working_.Exec();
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

    working_.SetSql(kCopiedGoods);
    working_.ClearParams();
    working_.SetParam("x", goodsId);
    working_.Open();
    const bool copied = !working_.IsEmpty();
    working_.Close();
    if (copied) {
        result.outcome = ScanOutcome::AlreadyCopied;
        return result;
    }

    // The item and its barcodes arrive together, or a later scan finds it missing.
    AllOrNothing(databases_.goods, [&] {
        working_.SetSql(kCopiedGoodsAppend);
        working_.Open();
        working_.Append();
        working_.SetField("GoodsID", goodsId);
        working_.SetField("Code", found.FieldByName("Code").AsText());
        working_.SetField("Price", found.FieldByName("Price"));
        working_.SetField("Price1", found.FieldByName("Price1"));
        working_.SetField("GdsName", found.FieldByName("GdsName"));
        working_.SetField("Unit", found.FieldByName("Unit"));
        working_.Post();
        working_.Close();

        scannedBarcodes_.SetSql(kBarcodesOfGoods);
        scannedBarcodes_.ClearParams();
        scannedBarcodes_.SetParam("x", goodsId);
        scannedBarcodes_.Open();
        if (scannedBarcodes_.IsEmpty())
            return;
        working_.SetSql(kCopiedBarcodesAppend);
        working_.Open();
        for (scannedBarcodes_.First(); !scannedBarcodes_.Eof(); scannedBarcodes_.Next()) {
            working_.Append();
            for (const char* column : {"GoodsBarID", "GoodsID", "Type", "Optime"})
                working_.SetField(column, scannedBarcodes_.FieldByName(column));
            working_.Post();
        }
        working_.Close();
        scannedBarcodes_.Close();
    });
    result.outcome = ScanOutcome::Copied;
    return result;
}

namespace {

void RecordEveryArticleForStore(data::Connection& goods) {
    data::ExecuteScript(goods.Handle(),
                        "insert into store_goods_outbox (goods_key) select coalesce(lower(GoodsID), '') "
                        "from (select GoodsID from Goods union select GoodsID from GoodsIDList)");
}

}  // namespace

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
                // A till of a store: the articles before and after go up, so
                // the store's goods file becomes this one too.
                const bool forStore = goods.TableExists("store_goods_outbox");
                if (forStore)
                    RecordEveryArticleForStore(goods);
                Exec("drop table Goods");
                Exec("drop table GoodsIDList");
                Exec("select * into Goods from TempGoods");
                Exec("select * into GoodsIDList from TempGoodsList");
                if (forStore) {
                    RecordEveryArticleForStore(goods);
                    store::RecordGoodsChangesForStore(goods);
                }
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
