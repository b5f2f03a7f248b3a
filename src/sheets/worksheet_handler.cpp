/*
 * Turns a worksheet's XML events into SheetBuilder calls. Start and End track a small state:
 * inside <sheetData>, inside a row (held by the builder), a cell, its <v> value, or its <is>
 * inline string. Rows and cells take their position from r= or follow the previous one, and each
 * cell's text is chosen by its t= type when the cell closes. Merges outside <sheetData> are passed
 * on as MergedCells. shareRead, which the caller updates as bytes are read, goes with each EndRow
 * for progress.
 */
#include "sheets/worksheet_handler.h"

#include <charconv>

#include "sheets/cell_reference.h"
#include "sheets/number_cell.h"
#include "sheets/zip_archive.h"

namespace pos::sheets {

void WorksheetHandler::Start(std::string_view name, const char** attributes) {
    // Outside sheetData, only mergeCell and the start of sheetData itself are acted on.
    if (name == "mergeCell" && !inSheetData_) {
        Merge(attributes);
    } else if (name == "sheetData") {
        inSheetData_ = true;
    } else if (!inSheetData_) {
        return;
    } else if (name == "row") {
        StartRow(attributes);
    } else if (name == "c" && builder_.RowOpen()) {
        StartCell(attributes);
    } else if (!inCell_) {
        return;
    } else if (name == "v") {
        inValue_ = true;
    } else if (name == "f") {
        hasFormula_ = true;
    } else if (name == "is") {
        inInline_ = true;
        inline_.Clear();
    } else if (inInline_) {
        inline_.Start(name);
    }
}

void WorksheetHandler::End(std::string_view name) {
    if (name == "sheetData") {
        inSheetData_ = false;
    } else if (name == "row" && builder_.RowOpen()) {
        builder_.EndRow(shareRead_);
    } else if (name == "c" && inCell_) {
        EndCell();
    } else if (name == "v") {
        inValue_ = false;
    } else if (name == "is") {
        inInline_ = false;
    } else if (inInline_) {
        inline_.End(name);
    }
}

void WorksheetHandler::Text(std::string_view text) {
    if (inValue_)
        value_.append(text);
    else if (inInline_)
        inline_.Text(text);
}

void WorksheetHandler::StartRow(const char** attributes) {
    if (builder_.RowOpen())
        ThrowDamagedXlsx("a row inside a row");
    // A row without r= takes the number after the last one: after row 5, the next unnumbered row
    // is 6.
    std::size_t row = lastRow_ + 1;
    if (const char* r = FindAttribute(attributes, "r")) {
        const auto parsed = ParseRowNumber(r);
        if (!parsed)
            ThrowDamagedXlsx(std::string("row number ") + r);
        row = *parsed;
    }
    lastRow_ = row;
    nextColumn_ = 0;
    builder_.StartRow(row);
}

void WorksheetHandler::Merge(const char** attributes) {
    // Merges only show the sheet as it looks: one that cannot be read is left out.
    const char* ref = FindAttribute(attributes, "ref");
    if (ref == nullptr)
        return;
    const std::string_view range(ref);
    const std::size_t colon = range.find(':');
    if (colon == std::string_view::npos)
        return;
    const std::string_view first = range.substr(0, colon);
    const std::string_view last = range.substr(colon + 1);
    const auto firstColumn = ColumnOfReference(first);
    const auto lastColumn = ColumnOfReference(last);
    const auto firstLine = RowOfReference(first);
    const auto lastLine = RowOfReference(last);
    // Reversed or unreadable ranges are dropped: "C2:A1" has its last column before its first, so
    // nothing is merged.
    if (!firstColumn || !lastColumn || !firstLine || !lastLine || *lastColumn < *firstColumn ||
        *lastLine < *firstLine)
        return;
    builder_.Merge({*firstLine, *lastLine, *firstColumn, *lastColumn});
}

void WorksheetHandler::StartCell(const char** attributes) {
    // A cell without r= follows the previous one: after a cell in column C (2) comes column D (3).
    // nextColumn_ resets to 0 at each row.
    column_ = nextColumn_;
    if (const char* r = FindAttribute(attributes, "r")) {
        const auto parsed = ColumnOfReference(r);
        if (!parsed)
            ThrowDamagedXlsx(std::string("cell reference ") + r);
        column_ = *parsed;
    }
    nextColumn_ = column_ + 1;
    const char* t = FindAttribute(attributes, "t");
    // A missing t= is read as a number, the default cell type.
    type_ = t == nullptr ? "n" : t;
    value_.clear();
    inline_.Clear();
    inCell_ = true;
    hasFormula_ = false;
    inValue_ = false;
    inInline_ = false;
}

void WorksheetHandler::EndCell() {
    inCell_ = false;
    std::string text;
    if (hasFormula_ && value_.empty() && type_ != "inlineStr") {
        // Written by a program that leaves the computing to the spreadsheet.
        builder_.MarkFormulaWithoutResult(column_);
    } else if (type_ == "s" && value_.empty()) {
        // A cell with a style and no value: empty, whatever its type says.
    } else if (type_ == "s") {
        std::size_t index = 0;
        const auto [end, error] =
            std::from_chars(value_.data(), value_.data() + value_.size(), index);
        // The index must be all digits and below the table size: "3" with a table of 3 strings, or
        // "2x", is a damaged file.
        if (error != std::errc() || end != value_.data() + value_.size() ||
            index >= sharedStrings_.size())
            ThrowDamagedXlsx("shared string " + value_ + " of " +
                             std::to_string(sharedStrings_.size()));
        text = sharedStrings_[index];
    } else if (type_ == "inlineStr") {
        text = inline_.Take();
    } else if (type_ == "b") {
        // Boolean cells store 1 or 0; any other value passes through as written.
        text = value_ == "1" ? "TRUE" : value_ == "0" ? "FALSE" : value_;
    } else if (type_ == "str") {
        // A formula's text result: escaped as any string is.
        text = DecodeExcelEscapes(std::move(value_));
    } else if (type_ == "n") {
        text = NumberCellText(std::move(value_));
    } else {
        text = std::move(value_);  // errors, dates: as the file has them
    }
    value_.clear();
    // An empty result places nothing, so empty cells add no columns and take nothing from the
    // limits.
    if (!text.empty())
        builder_.PlaceCell(column_, std::move(text));
}

}  // namespace pos::sheets
