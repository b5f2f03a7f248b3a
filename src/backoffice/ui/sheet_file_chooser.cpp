/*
 * Opens spreadsheet files to read or write through Qt's own file dialog rather than the
 * platform's. All three choosers pass their dialog to Run, which names it, runs it modally and
 * returns the first chosen path, or an empty string on cancel. The two save choosers keep the
 * default ending in step with the chosen filter. The encoding chooser reads the chosen filter only
 * after the dialog has closed.
 */
#include "backoffice/ui/sheet_file_chooser.h"

#include <QDir>
#include <QFileDialog>

namespace pos {
namespace {

const QString kWorkbook = "Excel 工作簿 (*.xlsx)";
const QString kCsv = "CSV 文件 (*.csv)";
const QString kGbkCsv = "CSV（GBK，Excel/WPS 直接打开） (*.csv)";
const QString kUtf8Csv = "CSV（UTF-8） (*.csv)";

QString Run(QFileDialog& dialog) {
    dialog.setObjectName("sheetFileDialog");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // A cancelled dialog, or an accepted one with no selection, both return an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

}  // namespace

QString ChooseSheetToOpen(QWidget* parent, const QString& caption) {
    QFileDialog dialog(parent, caption, QDir::homePath());
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // .ods and .xls are listed so that choosing one gets the advice that works.
    dialog.setNameFilters({"表格文件 (*.xlsx *.csv *.txt *.ods *.xls)", "所有文件 (*)"});
    return Run(dialog);
}

QString ChooseSheetToSave(QWidget* parent, const QString& caption, const QString& suggestedName) {
    // The start path is the suggested name inside the home directory.
    QFileDialog dialog(parent, caption, QDir::home().filePath(suggestedName));
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({kWorkbook, kCsv});
    dialog.setDefaultSuffix("xlsx");
    // The default suffix is added only when the typed name has no ending. For example, typing
    // "sales" under the CSV filter gives sales.csv, and under any other filter gives sales.xlsx.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& f) {
        dialog.setDefaultSuffix(f == kCsv ? "csv" : "xlsx");
    });
    return Run(dialog);
}

}  // namespace pos

namespace pos {

ChosenSheetFile ChooseSheetToSaveWithEncoding(QWidget* parent, const QString& caption,
                                              const QString& suggestedName) {
    QFileDialog dialog(parent, caption, QDir::home().filePath(suggestedName));
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({kWorkbook, kGbkCsv, kUtf8Csv});
    dialog.setDefaultSuffix("xlsx");
    // The test is the other way round here: only the workbook filter gives xlsx, so both CSV
    // filters give csv.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& f) {
        dialog.setDefaultSuffix(f == kWorkbook ? "xlsx" : "csv");
    });
    ChosenSheetFile chosen;
    // After a cancel the file is empty, whatever filter was last chosen, so the encoding matters
    // only when a file was returned.
    chosen.file = Run(dialog);
    // Only the GBK filter changes the encoding; a workbook or the UTF-8 CSV keeps the UTF-8
    // default.
    if (dialog.selectedNameFilter() == kGbkCsv)
        chosen.encoding = sheets::CsvEncoding::Gbk;
    return chosen;
}

}  // namespace pos
