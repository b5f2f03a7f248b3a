#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "sheets/sheet.h"

namespace pos::sheets {

// What any one sheet may hold when read. Far above a shop's goods list or a
// year of sales, and low enough that a broken or hostile file cannot take all
// the memory: a cell costs its text plus a string object.
inline constexpr std::size_t kMaxColumns = 16384;  // Excel's own, column XFD
inline constexpr std::size_t kMaxCells = 20'000'000;
inline constexpr std::size_t kMaxTextBytes = 512u << 20;

// "第 N 行：" before a message about that line.
std::string LineMessage(std::size_t line, const std::string& message);

// Collects the rows both readers find, keeps them within the limits above and
// reports progress. Throws SheetError past a limit, SheetCancelled when the
// progress callback says stop.
class SheetBuilder {
public:
    explicit SheetBuilder(const SheetProgress& progress) : progress_(progress) {}

    void StartRow(std::size_t line);
    // The next cell of the row (CSV) or the cell of one column (xlsx); a
    // column past the current end leaves "" cells in between.
    void AppendCell(std::string text);
    void PlaceCell(std::size_t column, std::string text);
    // The cell of the column is a formula the file holds no result for.
    void MarkFormulaWithoutResult(std::size_t column);
    // Cells the sheet shows as one.
    void Merge(const MergedCells& cells);
    // Ends the row; `shareRead` is how much of the input is read by now.
    void EndRow(double shareRead);

    bool RowOpen() const { return open_; }
    std::size_t RowLine() const { return line_; }

    // The rows, after a last progress report of 1.
    Sheet Finish();

private:
    void Count(std::size_t newCells, std::size_t bytes);
    void Report(double share);

    const SheetProgress& progress_;
    Sheet sheet_;
    std::vector<std::string> cells_;
    std::vector<std::size_t> formulas_;
    std::size_t line_ = 0;
    bool open_ = false;
    std::size_t records_ = 0;
    std::size_t cellCount_ = 0;
    std::size_t textBytes_ = 0;
    std::size_t rowBytes_ = 0;
};

}  // namespace pos::sheets
