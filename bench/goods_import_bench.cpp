// Importing 100,000 goods (every third with an extra barcode) from a CSV file
// in UTF-8 and in GBK and from an .xlsx workbook, each into an empty goods
// file: reading, checking every row and writing in one transaction. Beside
// them, the same rows written by bare prepared inserts, which no import can beat.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "backoffice/goods_import.h"
#include "common/gbk.h"
#include "data/bulk_statement.h"
#include "data/connection.h"
#include "data/schema.h"
#include "data/transaction.h"
#include "sheets/sheet_file.h"
#include "station_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace pos;

// The row count of every import; Import rejects a check whose valid rows differ from it.
constexpr int kGoods = 100000;
// The same fixed day goes to the bare inserts' Optime and to ApplyGoodsImport, so both write
// matching rows.
const DateTime kToday = DateTime::FromCivil(2026, 12, 13);

// Every field is held as the text a sheet cell would carry; the barcode is empty for goods with no
// extra barcode.
struct Article {
    std::string id, code, name, unit, price, price1, barcode;
};

// Built once by an immediately called lambda. For example, i = 12 gives k = 4, id "G0000012", code
// "6910000000012", name "旺旺雪饼 12", unit "包", price "12.22", price1 "13.50" and, since 12 is a
// multiple of 3, barcode "6810000000012".
const std::vector<Article>& Articles() {
    static const std::vector<Article> articles = [] {
        const char* names[] = {"可口可乐 330ml", "康师傅红烧牛肉面", "农夫山泉 550ml", "蒙牛纯牛奶",
                               "旺旺雪饼",       "金龙鱼调和油 5L",  "立白洗衣粉",     "苹果"};
        const char* units[] = {"瓶", "袋", "瓶", "盒", "包", "桶", "袋", "斤"};
        std::vector<Article> all;
        all.reserve(kGoods);
        for (int i = 1; i <= kGoods; ++i) {
            const int k = i % 8;
            const std::string n = std::to_string(i);
            // Pads the number to seven digits after "G"; this holds for every i up to kGoods.
            all.push_back({"G" + std::string(7 - n.size(), '0') + n,
                           "69" + std::to_string(10000000000 + i), std::string(names[k]) + " " + n,
                           units[k], std::to_string(i % 200) + "." + std::to_string(10 + i % 90),
                           std::to_string(i % 200 + 1) + ".50",
                           i % 3 == 0 ? "68" + std::to_string(10000000000 + i) : ""});
        }
        return all;
    }();
    return articles;
}

// One sheet: a header row of the column titles, then one row per article in the same column order.
std::vector<sheets::NamedSheet> GoodsList() {
    sheets::NamedSheet sheet{"商品", {}};
    sheet.rows.push_back(
        {{"商品编码"}, {"条码"}, {"品名规格"}, {"单位"}, {"进价"}, {"售价"}, {"条码1"}});
    for (const Article& a : Articles())
        sheet.rows.push_back(
            {{a.id}, {a.code}, {a.name}, {a.unit}, {a.price, true}, {a.price1, true}, {a.barcode}});
    return {sheet};
}

// A temporary folder with the three files to import, made once.
struct Files {
    fs::path dir;
    fs::path utf8, gbk, xlsx;
    Files() {
        std::string pattern = (fs::temp_directory_path() / "pos-import-bench-XXXXXX").string();
        dir = mkdtemp(pattern.data());
        utf8 = dir / "goods-utf8.csv";
        gbk = dir / "goods-gbk.csv";
        xlsx = dir / "goods.xlsx";
        sheets::WriteSheetFile(utf8, GoodsList());
        sheets::WriteSheetFile(xlsx, GoodsList());
        // The GBK file is made from the UTF-8 CSV's own bytes, so both CSV files hold the same
        // rows.
        std::ifstream in(utf8, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream(gbk, std::ios::binary) << ToGbk(text.substr(3));  // without the BOM
    }
    ~Files() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// Built on first use, when Import's argument is evaluated before its loop, so writing the three
// files is never timed.
Files& SharedFiles() {
    static Files files;
    return files;
}

// A new, empty station folder for each run: the goods file to fill.
struct EmptyStation {
    fs::path dir;
    data::Connection goods;
    EmptyStation() {
        std::string pattern = (fs::temp_directory_path() / "pos-import-target-XXXXXX").string();
        dir = mkdtemp(pattern.data());
        tools::CreateStationFolder(dir, {});
        goods.Open(data::kGoodsConnectionString, dir);
        goods.Configure();
    }
    ~EmptyStation() {
        goods.Close();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// Only the inserts and the commit are timed; building and removing the station happen while timing
// is paused. Every article gets a goods row, and only those with a barcode, every third one, get a
// GoodsIDList row.
void BareInserts(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto station = std::make_unique<EmptyStation>();
        state.ResumeTiming();
        data::Transaction transaction(station->goods);
        data::BulkStatement goods(station->goods,
                                  "insert into Goods (GoodsID, Code, GdsName, Unit, Price, Price1) "
                                  "values (?,?,?,?,?,?)");
        data::BulkStatement barcodes(
            station->goods,
            "insert into GoodsIDList (GoodsBarID, GoodsID, Type, Optime) values (?,?,0,?)");
        const data::Value day(kToday);
        for (const Article& a : Articles()) {
            // Money::Parse is dereferenced without a check, relying on the generated price texts
            // parsing.
            goods.Run(
                {a.id, a.code, a.name, a.unit, *Money::Parse(a.price), *Money::Parse(a.price1)});
            if (!a.barcode.empty())
                barcodes.Run({a.barcode, a.id, day});
        }
        transaction.Commit();
        state.PauseTiming();
        station.reset();
        state.ResumeTiming();
    }
}

// The timing covers reading the file, checking every row against the goods file and applying the
// import. A failed check reports an error and returns; the station is then freed by its
// unique_ptr.
void Import(benchmark::State& state, const fs::path& file) {
    for (auto _ : state) {
        state.PauseTiming();
        auto station = std::make_unique<EmptyStation>();
        state.ResumeTiming();
        const sheets::Sheet sheet = sheets::ReadSheetFile(file);
        const GoodsImportCheck check =
            CheckGoodsImport(sheet, station->goods, GoodsImportMode::AddOrUpdate);
        if (!check.Clean() || check.valid.size() != kGoods) {
            state.SkipWithError("the generated goods list did not pass its check");
            return;
        }
        ApplyGoodsImport(check, station->goods, GoodsImportMode::AddOrUpdate, kToday);
        state.PauseTiming();
        station.reset();
        state.ResumeTiming();
    }
}

void ImportCsvUtf8(benchmark::State& state) {
    Import(state, SharedFiles().utf8);
}
void ImportCsvGbk(benchmark::State& state) {
    Import(state, SharedFiles().gbk);
}
void ImportXlsx(benchmark::State& state) {
    Import(state, SharedFiles().xlsx);
}

// The iteration count is fixed at 3, because each iteration writes all 100,000 goods again.
BENCHMARK(BareInserts)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ImportCsvUtf8)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ImportCsvGbk)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ImportXlsx)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
