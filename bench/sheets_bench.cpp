// Reading and writing 100,000 generated goods rows of 8 columns as CSV (UTF-8
// and GBK) and .xlsx: what an import or export of a large goods list costs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/gbk.h"
#include "sheets/sheet_file.h"

namespace {

namespace fs = std::filesystem;
using namespace pos::sheets;

// Data rows only. The header row comes on top, so Read expects kRows + 1 rows.
constexpr int kRows = 100000;

// Builds the header row and then kRows rows. Names cycle through six entries and units through
// four. Two of the names contain a comma or double quotes, which a CSV writer has to quote.
std::vector<CellRow> GoodsRows() {
    static const char* const kNames[] = {"可口可乐 500ml",  "康师傅红烧牛肉面", "农夫山泉 550ml",
                                         "金龙鱼调和油 5L", "Lay's 薯片, 原味", "\"特价\" 鸡蛋"};
    static const char* const kUnits[] = {"瓶", "袋", "桶", "个"};
    std::vector<CellRow> rows;
    rows.push_back(
        {{"编码"}, {"条形码"}, {"品名"}, {"单位"}, {"售价"}, {"进价"}, {"库存"}, {"类别"}});
    for (int i = 1; i <= kRows; ++i) {
        // The whole part is i % 997 and the fraction is 10 + i % 90, so the fraction always has
        // two digits. For example, i = 1000 gives 3 and 20, which makes "3.20".
        const std::string price = std::to_string(i % 997) + "." + std::to_string(10 + i % 90);
        // The barcode is computed in long long because 10000000000 does not fit in int. For i = 1
        // it is "69" followed by 10000007919, and every code here has 13 characters.
        rows.push_back({{std::to_string(100000 + i)},
                        {"69" + std::to_string(10000000000LL + i * 7919LL)},
                        {std::string(kNames[i % 6]) + " " + std::to_string(i)},
                        {kUnits[i % 4]},
                        {price, true},
                        {std::to_string(i % 500) + ".5", true},
                        {std::to_string(i % 1000), true},
                        {"类别" + std::to_string(i % 40)}});
    }
    return rows;
}

// Reads the whole file in binary mode, so the bytes reach the parsers unchanged.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The goods written once in each format, kept as bytes.
struct Files {
    fs::path dir;
    std::string csv;
    std::string gbkCsv;
    std::string xlsx;

    // Writes both files first and then reads them back. The read benchmarks then parse bytes in
    // memory, and disk reads are not timed.
    Files() {
        // mkdtemp replaces the XXXXXX in place, so it needs the string's writable buffer.
        std::string pattern = (fs::temp_directory_path() / "pos-sheets-bench-XXXXXX").string();
        dir = mkdtemp(pattern.data());
        const std::vector<CellRow> rows = GoodsRows();
        WriteCsv(dir / "goods.csv", rows);
        WriteXlsx(dir / "goods.xlsx", {{"商品", rows}});
        csv = ReadAll(dir / "goods.csv");
        // Drops the first three bytes of the UTF-8 file before converting the rest to GBK.
        gbkCsv = pos::ToGbk(csv.substr(3));
        xlsx = ReadAll(dir / "goods.xlsx");
    }
    // Uses the error_code overload so that a failed removal during static destruction does not
    // throw.
    ~Files() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// The files are built on the first call. Each benchmark calls this before its timed loop, so
// building is never timed.
Files& SharedFiles() {
    static Files files;
    return files;
}

// Only the last iteration's row count is kept and checked after the loop.
void Read(benchmark::State& state, const std::string& bytes, bool xlsx) {
    std::size_t rows = 0;
    for (auto _ : state) {
        const Sheet sheet = xlsx ? ReadXlsx(bytes) : ReadCsv(bytes);
        rows = sheet.rows.size();
        // Keeps the parsed rows observable so the parse cannot be optimised away.
        benchmark::DoNotOptimize(sheet.rows.back().cells.data());
    }
    // kRows data rows plus the header row.
    if (rows != kRows + 1)
        state.SkipWithError("rows lost");
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
}

void ReadCsv100kGoods(benchmark::State& state) {
    Read(state, SharedFiles().csv, false);
}
BENCHMARK(ReadCsv100kGoods)->Unit(benchmark::kMillisecond);

void ReadGbkCsv100kGoods(benchmark::State& state) {
    Read(state, SharedFiles().gbkCsv, false);
}
BENCHMARK(ReadGbkCsv100kGoods)->Unit(benchmark::kMillisecond);

void ReadXlsx100kGoods(benchmark::State& state) {
    Read(state, SharedFiles().xlsx, true);
}
BENCHMARK(ReadXlsx100kGoods)->Unit(benchmark::kMillisecond);

// Rows are generated once, outside the loop, so only writing is timed. Each iteration overwrites
// the same file, and the two benchmarks differ only in the file name's extension.
void Write(benchmark::State& state, const char* name) {
    const std::vector<CellRow> rows = GoodsRows();
    const fs::path file = SharedFiles().dir / name;
    for (auto _ : state)
        WriteSheetFile(file, {{"商品", rows}});
}

void WriteCsv100kGoods(benchmark::State& state) {
    Write(state, "out.csv");
}
BENCHMARK(WriteCsv100kGoods)->Unit(benchmark::kMillisecond);

void WriteXlsx100kGoods(benchmark::State& state) {
    Write(state, "out.xlsx");
}
BENCHMARK(WriteXlsx100kGoods)->Unit(benchmark::kMillisecond);

}  // namespace
