// A scan from code text to an added line, through the till's own path, next
// to the two lookups alone as prepared statements straight on sqlite3.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "data/schema.h"
#include "data/station_databases.h"
#include "demo_data.h"
#include "platform/customer_display.h"
#include "sale/sale_desk.h"
#include "station_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr int kGoods = 100000;
constexpr int kExtraBarcodes = 200000;

// Neither window gives any input: choosing goods returns nothing and closing the station does
// nothing, so the benchmark never waits on a window.
struct NoWindows : pos::SaleDeskWindows {
    std::optional<std::string> ChooseGoods() override { return std::nullopt; }
    void CloseStation() override {}
};

// The scans cycle through keys, goods barcodes and extra barcodes, in turn by i % 3. The inner
// block ends the generating connection's lifetime before the station's connections are opened.
struct Shop {
    fs::path dir;
    pos::data::StationDatabases databases;
    std::vector<std::string> scans;  // goods barcodes, extra barcodes and keys

    Shop() {
        std::string pattern = (fs::temp_directory_path() / "pos-scan-XXXXXX").string();
        dir = mkdtemp(pattern.data());
        pos::tools::CreateStationFolder(dir, {});
        {
            pos::data::Connection goods;
            goods.Open(pos::data::kGoodsConnectionString, dir);
            goods.Configure();
            pos::tools::GenerateGoods(goods, kGoods);
            pos::tools::GenerateExtraBarcodes(goods, kExtraBarcodes, kGoods);
        }
        pos::data::OpenStationDatabases(databases, dir);
        // A fixed seed gives ScanToLine and BareLookups the same scan sequence.
        std::mt19937 random(11);
        std::uniform_int_distribution<int> pick(1, kGoods);
        for (int i = 0; i < 4096; ++i) {
            int g = pick(random);
            // Room for "G", seven digits and the terminating NUL.
            char key[16];
            std::snprintf(key, sizeof key, "G%07d", g);
            switch (i % 3) {
                case 0:
                    scans.push_back(key);
                    break;
                case 1: {
                    // The generated goods barcode: "69" and the number in ten digits.
                    char body[16];
                    // For g = 42 the body is "690000000042", twelve digits; the check digit makes
                    // it thirteen.
                    std::snprintf(body, sizeof body, "69%010d", g);
                    scans.push_back(std::string(body) + pos::tools::Ean13CheckDigit(body));
                    break;
                }
                default: {
                    char body[16];
                    // Extra barcodes follow the same layout, but with the prefix "67".
                    std::snprintf(body, sizeof body, "67%010d", g);
                    scans.push_back(std::string(body) + pos::tools::Ean13CheckDigit(body));
                }
            }
        }
    }
    ~Shop() {
        databases.goods.Close();
        databases.sales.Close();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

Shop& SharedShop() {
    static Shop shop;
    return shop;
}

// Each timed step puts a scan into the code field and resolves it through the sale desk. After 200
// lines, the count is saved and the ticket emptied while timing is paused, so the ticket never
// grows past 200 lines during timing.
void ScanToLine(benchmark::State& state) {
    Shop& shop = SharedShop();
    pos::StationSettings settings;
    settings.PrintMode = "即时打印";  // each line goes to the "lpt1" file
    settings.PrinterWidth = "32";
    pos::CustomerDisplay display;
    pos::ReceiptPrinter printer(settings, shop.dir);
    pos::SaleDesk desk(shop.databases.goods, settings, printer, display);
    NoWindows windows;
    std::size_t i = 0;
    std::size_t added = 0;
    for (auto _ : state) {
        desk.Screen().codeField = shop.scans[i++ % shop.scans.size()];
        desk.ResolveGoodsCode(windows);
        if (desk.Ticket().LineCount() >= 200) {
            state.PauseTiming();
            added += static_cast<std::size_t>(desk.Ticket().LineCount());
            desk.EmptyTicket();
            state.ResumeTiming();
        }
    }
    // Lines still on the ticket after the loop count too; added then has to equal the number of
    // scans made.
    added += static_cast<std::size_t>(desk.Ticket().LineCount());
    // Every scan is a known code: each must have become a line.
    if (added != i)
        state.SkipWithError("a scan added no line");
}
BENCHMARK(ScanToLine)->Repetitions(5)->ReportAggregatesOnly(true);

void BareLookups(benchmark::State& state) {
    Shop& shop = SharedShop();
    sqlite3* db = shop.databases.goods.Handle();
    sqlite3_stmt* raw = nullptr;
    // raw is reused for the second prepare once the first handle has taken the first statement.
    sqlite3_prepare_v2(db, "select * from GoodsIDList where GoodsBarID=?1", -1, &raw, nullptr);
    pos::data::StatementHandle barcodes(raw);
    sqlite3_prepare_v2(db, "select * from goods where (GoodsID=?1)or(Code=?2)", -1, &raw, nullptr);
    pos::data::StatementHandle goods(raw);
    std::size_t i = 0;
    for (auto _ : state) {
        // A copy rather than a reference, because it is replaced by the goods key when a barcode
        // matches.
        std::string code = shop.scans[i++ % shop.scans.size()];
        sqlite3_bind_text(barcodes.get(), 1, code.data(), static_cast<int>(code.size()),
                          SQLITE_TRANSIENT);
        int rows = 0;
        std::string id;
        while (sqlite3_step(barcodes.get()) == SQLITE_ROW) {
            ++rows;
            id = reinterpret_cast<const char*>(sqlite3_column_text(barcodes.get(), 1));
        }
        sqlite3_reset(barcodes.get());
        // Only exactly one barcode row swaps the text for its goods key (column 1). No match, or
        // several, leaves the scan text for the goods lookup.
        if (rows == 1)
            code = id;
        sqlite3_bind_text(goods.get(), 1, code.data(), static_cast<int>(code.size()),
                          SQLITE_TRANSIENT);
        sqlite3_bind_text(goods.get(), 2, code.data(), static_cast<int>(code.size()),
                          SQLITE_TRANSIENT);
        std::string name;
        while (sqlite3_step(goods.get()) == SQLITE_ROW) {
            name = reinterpret_cast<const char*>(sqlite3_column_text(goods.get(), 2));
        }
        sqlite3_reset(goods.get());
        benchmark::DoNotOptimize(name);
    }
}
BENCHMARK(BareLookups)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
