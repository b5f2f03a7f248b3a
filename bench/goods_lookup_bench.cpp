// The scan path's goods lookup on 100,000 goods: through the station's query
// objects, and the same lookup as a prepared statement straight on sqlite3.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "data/query.h"
#include "data/schema.h"
#include "data/station_databases.h"
#include "demo_data.h"
#include "station_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr int kGoods = 100000;
// Both named parameters receive the same scanned text, so a single query finds the goods whether
// the text is its key or its barcode.
const char* const kLookup = "select * from goods where (GoodsID=:x)or(Code=:y)";

// The goods are generated through a connection of their own, which is closed before the station's
// connections are opened. The codes are then read back from the table rather than rebuilt by hand.
struct Station {
    fs::path dir;
    pos::data::StationDatabases databases;
    std::vector<std::string> codes;  // what the scanner sends: keys and barcodes

    Station() {
        std::string pattern = (fs::temp_directory_path() / "pos-bench-XXXXXX").string();
        dir = mkdtemp(pattern.data());
        pos::tools::CreateStationFolder(dir, {});
        pos::data::Connection goods;
        goods.Open(pos::data::kGoodsConnectionString, dir);
        goods.Configure();
        pos::tools::GenerateGoods(goods, kGoods);
        goods.Close();
        pos::data::OpenStationDatabases(databases, dir);

        // A fixed seed gives both benchmarks the same 4096 codes on every run.
        std::mt19937 random(7);
        std::uniform_int_distribution<int> pick(1, kGoods);
        pos::data::Query q(databases.goods);
        q.SetSql("select * from goods");
        q.Open();
        std::vector<std::pair<std::string, std::string>> all;
        for (; !q.Eof(); q.Next()) {
            all.emplace_back(q.FieldByName("GoodsID").AsText(), q.FieldByName("Code").AsText());
        }
        for (int i = 0; i < 4096; ++i) {
            // pick yields 1 to kGoods, so subtracting 1 makes a valid index into all, provided the
            // table holds kGoods rows.
            const auto& g = all[static_cast<std::size_t>(pick(random) - 1)];
            // Even positions take the barcode (Code) and odd positions the key (GoodsID), so both
            // lookup branches are exercised.
            codes.push_back(i % 2 == 0 ? g.second : g.first);
        }
    }
    ~Station() {
        databases.goods.Close();
        databases.sales.Close();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

Station& SharedStation() {
    static Station station;
    return station;
}

void GoodsLookupQueryObject(benchmark::State& state) {
    Station& s = SharedStation();
    // The cashier window keeps one goods query and replaces its text per scan.
    pos::data::Query goods(s.databases.goods);
    std::size_t i = 0;
    for (auto _ : state) {
        // The index wraps through the 4096 codes, however many iterations run.
        const std::string& code = s.codes[i++ % s.codes.size()];
        goods.Close();
        goods.SetSql(kLookup);
        goods.SetParam("x", code);
        goods.SetParam("y", code);
        goods.Open();
        // An empty result means the code was not found and marks the run as failed.
        if (goods.RecordCount() < 1)
            state.SkipWithError("code not found");
        benchmark::DoNotOptimize(goods.FieldByName("Price1").AsMoney());
        benchmark::DoNotOptimize(goods.FieldByName("GdsName").AsText());
    }
}
BENCHMARK(GoodsLookupQueryObject);

// Prepared once; each iteration binds, steps and resets the statement. SQLITE_STATIC is fine here
// because code refers to an element of s.codes, which outlives the step.
void GoodsLookupRawSqlite(benchmark::State& state) {
    Station& s = SharedStation();
    sqlite3* db = s.databases.goods.Handle();
    sqlite3_stmt* raw = nullptr;
    sqlite3_prepare_v2(db, "select * from goods where (GoodsID=?1)or(Code=?2)", -1, &raw, nullptr);
    pos::data::StatementHandle stmt(raw);
    std::size_t i = 0;
    for (auto _ : state) {
        const std::string& code = s.codes[i++ % s.codes.size()];
        sqlite3_bind_text(raw, 1, code.data(), static_cast<int>(code.size()), SQLITE_STATIC);
        sqlite3_bind_text(raw, 2, code.data(), static_cast<int>(code.size()), SQLITE_STATIC);
        int rows = 0;
        std::string name;
        std::int64_t price = 0;
        // Read every row and column, as a result held in memory would.
        std::vector<std::string> texts;
        while (sqlite3_step(raw) == SQLITE_ROW) {
            ++rows;
            // Copies the first four columns as text; column 5 is read as an integer.
            for (int c = 0; c < 4; ++c) {
                texts.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(raw, c)));
            }
            price = sqlite3_column_int64(raw, 5);
            name = texts[2];
        }
        // Reset lets the next iteration bind and step the same statement again.
        sqlite3_reset(raw);
        if (rows < 1)
            state.SkipWithError("code not found");
        benchmark::DoNotOptimize(price);
        benchmark::DoNotOptimize(name);
    }
}
BENCHMARK(GoodsLookupRawSqlite);

}  // namespace

BENCHMARK_MAIN();
