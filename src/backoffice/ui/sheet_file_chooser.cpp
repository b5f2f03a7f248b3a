#include "backoffice/ui/sheet_file_chooser.h"

#include <QDir>
#include <QFileDialog>

namespace pos {
namespace {

const QString kWorkbook = "Excel 工作簿 (*.xlsx)";
const QString kCsv = "CSV 文件 (*.csv)";

QString Run(QFileDialog& dialog) {
    dialog.setObjectName("sheetFileDialog");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

}  // namespace

QString ChooseSheetToOpen(QWidget* parent, const QString& caption) {
    QFileDialog dialog(parent, caption, QDir::homePath());
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters({"表格文件 (*.xlsx *.csv *.txt)", "所有文件 (*)"});
    return Run(dialog);
}

QString ChooseSheetToSave(QWidget* parent, const QString& caption, const QString& suggestedName) {
    QFileDialog dialog(parent, caption, QDir::home().filePath(suggestedName));
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({kWorkbook, kCsv});
    dialog.setDefaultSuffix("xlsx");
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& f) {
        dialog.setDefaultSuffix(f == kCsv ? "csv" : "xlsx");
    });
    return Run(dialog);
}

}  // namespace pos
