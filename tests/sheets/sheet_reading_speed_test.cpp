// A goods list of 100,000 rows of 8 columns reads well within half a second
// from CSV and within a second from .xlsx.
#include <gtest/gtest.h>

#include <time.h>

#include <chrono>
#include <iostream>
#include <string>

#include "sheets/sheet_file.h"
#include "sheets/zip_maker.h"
#include "support/temp_dir.h"

namespace pos::sheets {
namespace {

constexpr int kRows = 100000;

#ifdef __SANITIZE_ADDRESS__
// Timings under the sanitizers only show nothing hangs.
constexpr double kSlowdown = 10;
#else
constexpr double kSlowdown = 1;
#endif

std::vector<CellRow> Goods() {
    std::vector<CellRow> rows;
    rows.push_back(
        {{"编码"}, {"条形码"}, {"品名"}, {"单位"}, {"售价"}, {"进价"}, {"库存"}, {"类别"}});
    for (int i = 1; i <= kRows; ++i) {
        rows.push_back({{std::to_string(100000 + i)},
                        {"69" + std::to_string(10000000000LL + i)},
                        {"可口可乐 500ml, \"特价\" " + std::to_string(i)},
                        {"瓶"},
                        {std::to_string(i % 997) + ".35", true},
                        {std::to_string(i % 500) + ".5", true},
                        {std::to_string(i % 1000), true},
                        {"饮料"}});
    }
    return rows;
}

// Processor time of this thread, in milliseconds: what the reading costs,
// whatever else the machine runs meanwhile (the tests run two at a time on
// two cores, beside the store's server).
double ThreadMilliseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct ReadTime {
    double wall = 0;
    double processor = 0;
};

ReadTime TimeToRead(const std::string& bytes, bool xlsx, std::size_t& rows) {
    const auto start = std::chrono::steady_clock::now();
    const double startCpu = ThreadMilliseconds();
    const Sheet sheet = xlsx ? ReadXlsx(bytes) : ReadCsv(bytes);
    ReadTime time;
    time.processor = ThreadMilliseconds() - startCpu;
    time.wall =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    rows = sheet.rows.size();
    return time;
}

TEST(SheetReadingSpeed, AHundredThousandGoodsRowsReadFast) {
    test::TempDir dir;
    const std::vector<CellRow> rows = Goods();
    WriteCsv(dir / "goods.csv", rows);
    WriteXlsx(dir / "goods.xlsx", {{"商品", rows}});

    std::size_t csvRows = 0;
    std::size_t xlsxRows = 0;
    const ReadTime csv = TimeToRead(test::ReadBytes(dir / "goods.csv"), false, csvRows);
    const ReadTime xlsx = TimeToRead(test::ReadBytes(dir / "goods.xlsx"), true, xlsxRows);
    std::cout << "[ measured ] " << kRows << " goods rows read from CSV in " << csv.wall << " ms ("
              << csv.processor << " ms of processor), from .xlsx in " << xlsx.wall << " ms ("
              << xlsx.processor << " ms of processor)\n";
    EXPECT_EQ(csvRows, kRows + 1u);
    EXPECT_EQ(xlsxRows, kRows + 1u);
    // Twice the targets (half a second, a second), in processor time: room
    // for a slower machine, and none lost to the tests beside it;
    // bench/sheets_bench.cpp has the wall-clock figures of a quiet one.
    EXPECT_LT(csv.processor, 1000 * kSlowdown);
    EXPECT_LT(xlsx.processor, 2000 * kSlowdown);
}

}  // namespace
}  // namespace pos::sheets
