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

    bool operator==(const SheetRow&) const = default;
};

// Rows in file order, header included. Records whose cells are all empty or
// blank (spaces and tabs only) are left out.
struct Sheet {
    std::vector<SheetRow> rows;
};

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
