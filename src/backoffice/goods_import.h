#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "backoffice/goods_sheet_columns.h"
#include "common/date_time.h"
#include "common/money.h"
#include "sheets/sheet.h"

namespace pos {

namespace data {
class Connection;
}

enum class GoodsImportMode {
    AddOrUpdate,  // articles of the file replace those of the same goods id; the rest stay
    Replace,      // the file becomes the whole goods file
};

// One article of the file, checked.
struct ImportedGoods {
    std::size_t line = 0;
    std::string goodsId;
    std::string code;
    std::string name;
    std::string unit;
    Money price;
    Money price1;
    std::vector<std::string> barcodes;  // the extra barcodes
};

// A row that cannot be imported, and why.
struct RejectedRow {
    std::size_t line = 0;
    std::string reason;
};

// The file checked against itself and the goods file, before anything is written.
struct GoodsImportCheck {
    std::vector<std::string> fileProblems;  // the file as a whole cannot be taken
    std::vector<RejectedRow> rejected;      // in line order
    std::vector<ImportedGoods> valid;       // in file order
    // The columns the file has. An update writes only these: a column the
    // file lacks keeps what the goods file holds (a price list of ids and
    // prices leaves the barcodes alone).
    GoodsSheetColumns columns;
    // Without such columns an update keeps the articles' extra barcodes.
    bool hasExtraBarcodeColumns = false;
    // The file's columns the station has no place for, by their headings
    // ("第 8 列（没有列名）" for one with data and none).
    std::vector<std::string> unusedColumns;

    bool Clean() const { return fileProblems.empty() && rejected.empty(); }
    // "第 12 行：…" lines, the file's problems first.
    std::vector<std::string> ProblemLines() const;
    // "未使用的列：规格、会员价", or "" when every column is used.
    std::string UnusedColumnsLine() const;
};

// The header is the first of the sheet's first rows that names the required
// columns; the rows below it are the goods.
GoodsImportCheck CheckGoodsImport(const sheets::Sheet& sheet, data::Connection& goods,
                                  GoodsImportMode mode);

struct GoodsImportResult {
    bool cancelled = false;  // nothing was written
    int added = 0;
    int updated = 0;
};

// Share of the rows written so far, 0 to 1; false cancels the import.
using GoodsImportProgress = std::function<bool(double)>;

// Writes the valid rows in one transaction: either all of them are in the goods
// file, or (cancelled, or an error thrown) none. Refuses (std::logic_error) a
// check with file problems. Extra barcodes are dated `today`.
GoodsImportResult ApplyGoodsImport(const GoodsImportCheck& check, data::Connection& goods,
                                   GoodsImportMode mode, DateTime today,
                                   const GoodsImportProgress& progress = {});

}  // namespace pos
