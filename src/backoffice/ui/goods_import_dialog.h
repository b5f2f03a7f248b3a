#pragma once

#include <QDialog>
#include <filesystem>
#include <functional>
#include <optional>

#include "backoffice/goods_import.h"
#include "common/date_time.h"
#include "sheets/sheet_file.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace pos {

class MessageBoxes;
namespace data {
class Connection;
}

// Imports a goods list into the goods file: reads the file and checks every
// row before anything is written, lists the rows that cannot be taken, and
// writes in one transaction. Reading and writing show their progress, and
// 取消 stops either with the goods file as it was.
class GoodsImportDialog : public QDialog {
    Q_OBJECT
public:
    GoodsImportDialog(data::Connection& goods, MessageBoxes& boxes, std::function<DateTime()> now,
                      QWidget* parent = nullptr);

    // Shows the dialog modally and reads the file in it. True when goods were
    // imported.
    bool Run(const std::filesystem::path& file);

    QLabel* fileLabel;
    QComboBox* sheetCombo;           // the worksheet to read; shown for a workbook of several
    QRadioButton* addOrUpdateRadio;  // 添加或更新 (by goods id)
    QRadioButton* replaceRadio;      // 替换全部商品
    QLabel* summaryLabel;
    QLabel* unusedColumnsLabel;    // 未使用的列：…, hidden when every column is used
    QPlainTextEdit* problemsList;  // one line per rejected row
    QCheckBox* validRowsOnlyBox;   // 只导入没有问题的行
    QProgressBar* progressBar;
    QPushButton* importButton;  // 导入(&O)
    QPushButton* cancelButton;  // 取消(&C)

public slots:
    void reject() override;

signals:
    // The share of the running step done, 0 to 100.
    void progressed(int percent);

private:
    void ReadFile();
    void ShowSheets();
    // The sheet last read, shown and checked: after a read, and after
    // another sheet picked could not be read.
    void ShowSheetRead();
    void Check();
    void Import();
    void CancelOrClose();
    // The callback of a long step: shows the share, lets the window answer,
    // and says whether to go on.
    bool Progress(double share);
    void SetBusy(bool busy);
    GoodsImportMode Mode() const;
    void UpdateImportButton();

    data::Connection& goods_;
    MessageBoxes& boxes_;
    std::function<DateTime()> now_;
    std::filesystem::path file_;
    std::optional<sheets::Sheet> sheet_;
    std::string sheetName_;  // the worksheet to read, empty for the first
    std::optional<GoodsImportCheck> check_;
    QLabel* sheetLabel;
    bool busy_ = false;
    bool cancelAsked_ = false;
    bool imported_ = false;
};

}  // namespace pos
