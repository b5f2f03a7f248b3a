#pragma once

#include <QString>

#include "sheets/sheet.h"

class QWidget;

namespace pos {

// Asks for a spreadsheet to read, in the station's own file window (the same
// on every desktop, and driven by keys like the rest of the station). Empty
// when the user cancels.
QString ChooseSheetToOpen(QWidget* parent, const QString& caption);

// Asks where to write a spreadsheet: an Excel workbook (.xlsx) by default, or
// CSV; the ending follows the chosen kind when none is typed. Empty when the
// user cancels.
QString ChooseSheetToSave(QWidget* parent, const QString& caption, const QString& suggestedName);

// As ChooseSheetToSave, with CSV offered in two encodings: GBK, which
// spreadsheets on Chinese Windows open directly, and UTF-8.
struct ChosenSheetFile {
    QString file;  // empty when the user cancels
    sheets::CsvEncoding encoding = sheets::CsvEncoding::Utf8;
};
ChosenSheetFile ChooseSheetToSaveWithEncoding(QWidget* parent, const QString& caption,
                                              const QString& suggestedName);

}  // namespace pos
