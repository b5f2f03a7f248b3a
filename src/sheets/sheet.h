#pragma once

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace pos::sheets {

// One record of a sheet: its cells as UTF-8 text, and where it starts in the
// file (CSV: the 1-based physical line where the record begins, so a quoted
// field with line breaks does not shift later numbers; xlsx: the row number).
struct SheetRow {
    std::size_t line = 0;
    std::vector<std::string> cells;
    // Columns (0-based) holding a formula whose result the file did not store
    // (xlsx only): their cells read "", which is not what the sheet shows.
    std::vector<std::size_t> formulasWithoutResult;

    bool operator==(const SheetRow&) const = default;
};

// Cells merged into one (xlsx): the text is in the first, the others read "".
// Lines as SheetRow::line, columns 0-based, both ends included.
struct MergedCells {
    std::size_t firstLine = 0, lastLine = 0;
    std::size_t firstColumn = 0, lastColumn = 0;
};

// Rows in file order, header included. Records whose cells are all empty or
// blank (spaces and tabs only) are left out.
struct Sheet {
    std::vector<SheetRow> rows;
    std::string name;                     // the worksheet read (xlsx); empty for CSV
    std::vector<std::string> sheetNames;  // every worksheet of the workbook, in its order
    std::vector<MergedCells> merged;      // xlsx only: CSV does not say
};

// How a CSV file's text is written: UTF-8 with a BOM (what the station wrote
// always), or GBK, which many programs on Chinese Windows read a CSV file as.
enum class CsvEncoding { Utf8, Gbk };

// The file cannot be read (or written) at all. what() is a Chinese message for
// the shop that names the file's problem and, where there is one, the line
// ("第 12 行：…").
class SheetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The progress callback asked to stop.
class SheetCancelled : public std::runtime_error {
public:
    SheetCancelled() : std::runtime_error("已取消读取表格文件。") {}
};

// Called now and then (every few thousand records, and once with 1 at the
// end) with the share of the input read, 0..1; returning false stops the
// reading with SheetCancelled.
using SheetProgress = std::function<bool(double)>;

// A cell to write: text, or a number written as given (e.g. "12.34", so
// amounts stay exact). A number's text is a plain decimal: optional sign,
// digits, optional point and fraction, optional exponent.
struct Cell {
    std::string text;
    bool number = false;
};
using CellRow = std::vector<Cell>;

struct NamedSheet {
    std::string name;
    std::vector<CellRow> rows;
};

}  // namespace pos::sheets
