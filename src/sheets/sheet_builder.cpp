/*
 * Accumulates rows for both readers. StartRow opens a row, AppendCell or PlaceCell fill it, and
 * EndRow closes it, keeping it or dropping it as blank; Finish hands over the Sheet. Every cell
 * and byte goes through Count, which holds running totals against the limits and throws with the
 * current line, and dropped rows give their share back. Progress goes out every 4096 records and
 * once more at Finish.
 */
#include "sheets/sheet_builder.h"

#include <algorithm>
#include <utility>

namespace pos::sheets {
namespace {

// Records between progress reports: often enough for a bar to move, rare
// enough that the call costs nothing next to reading.
constexpr std::size_t kRecordsPerReport = 4096;

bool IsBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

}  // namespace

std::string LineMessage(std::size_t line, const std::string& message) {
    return "第 " + std::to_string(line) + " 行：" + message;
}

void SheetBuilder::StartRow(std::size_t line) {
    cells_.clear();
    formulas_.clear();
    rowBytes_ = 0;
    line_ = line;
    open_ = true;
}

void SheetBuilder::Count(std::size_t newCells, std::size_t bytes) {
    cellCount_ += newCells;
    textBytes_ += bytes;
    rowBytes_ += bytes;
    if (cellCount_ > kMaxCells || textBytes_ > kMaxTextBytes) {
        // kMaxCells / 10000 gives 2000, the count in units of ten thousand that the message uses.
        throw SheetError(LineMessage(line_, "表格太大，读到这里已超过 " +
                                                std::to_string(kMaxCells / 10000) +
                                                " 万个格子或 512 MiB 文字。请把它分成几个文件。"));
    }
}

void SheetBuilder::AppendCell(std::string text) {
    PlaceCell(cells_.size(), std::move(text));
}

void SheetBuilder::PlaceCell(std::size_t column, std::string text) {
    if (column >= kMaxColumns) {
        throw SheetError(LineMessage(
            line_, "这一行超过 " + std::to_string(kMaxColumns) + " 列，不是能读的表格。"));
    }
    if (column >= cells_.size()) {
        // Placing column 3 into an empty row counts 4 new cells (three "" gaps and the cell)
        // before resizing; an existing column counts only its bytes.
        Count(column + 1 - cells_.size(), text.size());
        cells_.resize(column + 1);
    } else {
        Count(0, text.size());
    }
    cells_[column] = std::move(text);
}

void SheetBuilder::MarkFormulaWithoutResult(std::size_t column) {
    if (column >= kMaxColumns) {
        throw SheetError(LineMessage(
            line_, "这一行超过 " + std::to_string(kMaxColumns) + " 列，不是能读的表格。"));
    }
    // Formula marks and merges are charged their own size against the text limit, so a file full
    // of them is still bounded.
    Count(0, sizeof column);
    formulas_.push_back(column);
}

void SheetBuilder::Merge(const MergedCells& cells) {
    Count(0, sizeof cells);
    sheet_.merged.push_back(cells);
}

void SheetBuilder::EndRow(double shareRead) {
    open_ = false;
    // A row is dropped only when every cell is blank and no formula lacks a result; a row with no
    // cells at all counts as blank.
    if (std::all_of(cells_.begin(), cells_.end(), IsBlank) && formulas_.empty()) {
        // A left-out row takes nothing from the limits.
        cellCount_ -= cells_.size();
        textBytes_ -= rowBytes_;
    } else {
        sheet_.rows.push_back(SheetRow{line_, std::move(cells_), std::move(formulas_)});
    }
    cells_.clear();
    formulas_.clear();
    // records_ counts dropped rows too, so a long run of blank rows still reports progress.
    if (++records_ % kRecordsPerReport == 0)
        Report(shareRead);
}

void SheetBuilder::Report(double share) {
    if (progress_ && !progress_(std::clamp(share, 0.0, 1.0)))
        throw SheetCancelled();
}

Sheet SheetBuilder::Finish() {
    Report(1.0);
    return std::move(sheet_);
}

}  // namespace pos::sheets
