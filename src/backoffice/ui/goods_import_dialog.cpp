/*
 * Runs a goods import as a modal window. Run shows the window, and once the event loop starts
 * ReadFile reads the chosen sheet. Check then tests every row against the goods file for the
 * chosen mode and lists the problems, and Import writes the checked rows. Reading and writing
 * share one callback, Progress, which moves the bar, lets the window answer and says whether to go
 * on. busy_ and cancelAsked_ tie that callback to reject: during a step, reject only raises the
 * flag, and the step closes the window itself. check_ is rebuilt after each read, mode change and
 * failed import, and the import button follows it.
 */
#include "backoffice/ui/goods_import_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include "backoffice/ui/console_button.h"
#include "platform/failure_text.h"
#include "platform/message_boxes.h"
#include "platform/ui/guarded_handler.h"

namespace pos {
namespace {

// fromStdString reads the bytes as UTF-8, so file names and sheet text must be UTF-8 to show
// correctly.
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// More rejected rows than this are counted, not listed: the window stays quick.
constexpr std::size_t kListedProblems = 1000;

}  // namespace

// Every widget is built here and the controls are wired; nothing is read until Run.
GoodsImportDialog::GoodsImportDialog(data::Connection& goods, MessageBoxes& boxes,
                                     std::function<DateTime()> now, QWidget* parent)
    : QDialog(parent), goods_(goods), boxes_(boxes), now_(std::move(now)) {
    setObjectName("GoodsImportDialog");
    setWindowTitle("导入商品");
    resize(640, 480);

    fileLabel = new QLabel(this);
    fileLabel->setObjectName("fileLabel");
    sheetCombo = new QComboBox(this);
    sheetCombo->setObjectName("sheetCombo");
    sheetCombo->setVisible(false);
    // Both show only for a workbook of several sheets.
    sheetLabel = new QLabel("工作表(&S)：", this);
    sheetLabel->setBuddy(sheetCombo);
    sheetLabel->setVisible(false);
    addOrUpdateRadio = new QRadioButton("添加新商品，更新相同商品编码的商品", this);
    addOrUpdateRadio->setObjectName("addOrUpdateRadio");
    // Add-or-update is the default, so a replace needs both a deliberate choice and the
    // confirmation in Import.
    addOrUpdateRadio->setChecked(true);
    replaceRadio = new QRadioButton("用文件中的商品替换全部商品", this);
    replaceRadio->setObjectName("replaceRadio");
    summaryLabel = new QLabel(this);
    summaryLabel->setObjectName("summaryLabel");
    summaryLabel->setWordWrap(true);
    unusedColumnsLabel = new QLabel(this);
    unusedColumnsLabel->setObjectName("unusedColumnsLabel");
    unusedColumnsLabel->setWordWrap(true);
    unusedColumnsLabel->setVisible(false);
    problemsList = new QPlainTextEdit(this);
    problemsList->setObjectName("problemsList");
    problemsList->setReadOnly(true);
    validRowsOnlyBox = new QCheckBox("只导入没有问题的行，其余的行不导入", this);
    validRowsOnlyBox->setObjectName("validRowsOnlyBox");
    progressBar = new QProgressBar(this);
    progressBar->setObjectName("progressBar");
    // The 0 to 100 range matches the whole percent that Progress computes.
    progressBar->setRange(0, 100);
    importButton = NewConsoleButton(this, "importButton", "导入(&O)");
    cancelButton = NewConsoleButton(this, "cancelButton", "取消(&C)");

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(progressBar, 1);
    buttons->addWidget(importButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fileLabel);
    auto* sheetRow = new QHBoxLayout;
    sheetRow->addWidget(sheetLabel);
    sheetRow->addWidget(sheetCombo, 1);
    layout->addLayout(sheetRow);
    layout->addWidget(addOrUpdateRadio);
    layout->addWidget(replaceRadio);
    layout->addWidget(summaryLabel);
    layout->addWidget(unusedColumnsLabel);
    layout->addWidget(problemsList, 1);
    layout->addWidget(validRowsOnlyBox);
    layout->addLayout(buttons);

    // A pick made while a read runs, or a pick of the sheet already shown, is ignored so the same
    // sheet is not read twice.
    connect(sheetCombo, &QComboBox::activated, this, Guarded([this] {
                const std::string chosen = sheetCombo->currentText().toStdString();
                if (busy_ || (sheet_ && chosen == sheet_->name))
                    return;
                // The name is stored before the read so ReadFile asks for that sheet, and so a
                // failure message can name it.
                sheetName_ = chosen;
                ReadFile();
            }));
    // The check takes the mode, so the rows that pass can change when the mode changes.
    connect(addOrUpdateRadio, &QRadioButton::toggled, this, Guarded([this] { Check(); }));
    // Only the button's state depends on the box; the check itself is not rerun.
    connect(validRowsOnlyBox, &QCheckBox::toggled, this, Guarded([this] { UpdateImportButton(); }));
    connect(importButton, &QPushButton::clicked, this, Guarded([this] { Import(); }));
    connect(cancelButton, &QPushButton::clicked, this, Guarded([this] { CancelOrClose(); }));
}

bool GoodsImportDialog::Run(const std::filesystem::path& file) {
    file_ = file;
    fileLabel->setText("文件：" + Q(file.string()));
    // The button stays off until a finished check finds rows that can be imported.
    importButton->setEnabled(false);
    // The reading starts once the window is up, so its progress shows and it can be stopped.
    QTimer::singleShot(0, this, Guarded([this] { ReadFile(); }));
    exec();
    // imported_ is set only in Import, just before accept.
    return imported_;
}

GoodsImportMode GoodsImportDialog::Mode() const {
    return replaceRadio->isChecked() ? GoodsImportMode::Replace : GoodsImportMode::AddOrUpdate;
}

// The share runs from 0 to 1 and is truncated to a whole percent (0.456 gives 45). processEvents
// lets a click on 取消 reach reject, which sets cancelAsked_; a false return tells the reader or
// writer to stop.
bool GoodsImportDialog::Progress(double share) {
    const int percent = static_cast<int>(share * 100);
    progressBar->setValue(percent);
    emit progressed(percent);
    QApplication::processEvents();
    return !cancelAsked_;
}

void GoodsImportDialog::SetBusy(bool busy) {
    busy_ = busy;
    // The flag is cleared both on entering and on leaving a step, so a cancel asked during one
    // step never carries into the next.
    cancelAsked_ = false;
    addOrUpdateRadio->setEnabled(!busy);
    sheetCombo->setEnabled(!busy);
    replaceRadio->setEnabled(!busy);
    validRowsOnlyBox->setEnabled(!busy);
    if (busy)
        importButton->setEnabled(false);
    else
        UpdateImportButton();
}

void GoodsImportDialog::ReadFile() {
    summaryLabel->setText("正在读取文件…");
    SetBusy(true);
    // The old check is dropped so no import can act on the previous sheet's rows. On success or on
    // a failure with a sheet still shown, Check rebuilds it.
    check_.reset();
    try {
        sheet_ = sheets::ReadSheetFile(
            file_, [this](double share) { return Progress(share); }, sheetName_);
    } catch (const sheets::SheetCancelled&) {
        // busy_ is cleared first; otherwise reject would only set the flag and the window would
        // stay open.
        SetBusy(false);
        reject();
        return;
    } catch (const sheets::SheetError& e) {
        SetBusy(false);
        // The throw left sheet_ untouched, so it still holds a sheet read earlier, if there was
        // one.
        if (sheet_) {
            // Another sheet of a workbook already read: the one shown stays.
            boxes_.Error("错误",
                         "工作表“" + sheetName_ + "”不能导入，商品没有改变。\r\n" + e.what());
            // This puts sheetName_ and the combo back on the sheet still shown.
            ShowSheetRead();
            return;
        }
        boxes_.Error("错误", std::string("这个文件不能导入，商品没有改变。\r\n") + e.what());
        // The first read failed, so there is nothing to show and the window closes.
        reject();
        return;
    }
    SetBusy(false);
    ShowSheetRead();
}

void GoodsImportDialog::ShowSheetRead() {
    // Later picks are compared with the sheet actually read. An empty sheetName_, meaning the
    // first sheet, becomes that sheet's real name here.
    sheetName_ = sheet_->name;
    progressBar->setValue(100);
    ShowSheets();
    Check();
}

void GoodsImportDialog::ShowSheets() {
    const bool several = sheet_->sheetNames.size() > 1;
    sheetCombo->setVisible(several);
    sheetLabel->setVisible(several);
    if (!several)
        return;
    // Signals stay blocked while the list is refilled and reselected, so no handler runs halfway.
    QSignalBlocker quiet(sheetCombo);
    sheetCombo->clear();
    for (const std::string& name : sheet_->sheetNames)
        sheetCombo->addItem(Q(name));
    sheetCombo->setCurrentText(Q(sheet_->name));
}

void GoodsImportDialog::Check() {
    if (!sheet_)
        return;
    check_ = CheckGoodsImport(*sheet_, goods_, Mode());
    const std::vector<std::string> lines = check_->ProblemLines();
    QString listed;
    // At most 1000 lines are listed. For 1500 problems, 1000 are shown and the note counts 500
    // more.
    for (std::size_t i = 0; i < lines.size() && i < kListedProblems; ++i)
        listed += Q(lines[i]) + "\n";
    if (lines.size() > kListedProblems)
        listed += QString("……另有 %1 条问题没有列出\n").arg(lines.size() - kListedProblems);
    problemsList->setPlainText(listed);

    QString summary;
    if (!check_->fileProblems.empty()) {
        summary = "这个文件不能导入：";
    } else {
        // The total is valid plus rejected rows. For example, 120 valid and 5 rejected gives "共
        // 125 行商品，120 行可以导入，5 行有问题…".
        summary = QString("共 %1 行商品，%2 行可以导入")
                      .arg(check_->valid.size() + check_->rejected.size())
                      .arg(check_->valid.size());
        if (!check_->rejected.empty())
            summary += QString(
                           "，%1 行有问题（见下表）。有问题时不会导入任何一行，除非选择"
                           "只导入没有问题的行。")
                           .arg(check_->rejected.size());
        else
            summary += "。";
    }
    summaryLabel->setText(summary);
    // Shown before anything is written: a column of the shop's own name that
    // the station did not take may be one it should have.
    unusedColumnsLabel->setText(Q(check_->UnusedColumnsLine()));
    unusedColumnsLabel->setVisible(!check_->unusedColumns.empty());
    // The box only matters when the file can be imported and some of its rows cannot.
    validRowsOnlyBox->setEnabled(check_->fileProblems.empty() && !check_->rejected.empty());
    UpdateImportButton();
}

void GoodsImportDialog::UpdateImportButton() {
    // A check with no valid rows never enables the button. Rejected rows block the import unless
    // the valid-rows-only box is ticked.
    const bool ready = check_ && check_->fileProblems.empty() && !check_->valid.empty() &&
                       (check_->rejected.empty() || validRowsOnlyBox->isChecked());
    importButton->setEnabled(!busy_ && ready);
}

void GoodsImportDialog::Import() {
    if (!check_ || busy_)
        return;
    // Declining the confirmation returns before anything is busy or written.
    if (Mode() == GoodsImportMode::Replace &&
        !boxes_.Ask("替换全部商品", "商品文件中不在此文件里的商品都将被删除。确定替换吗？"))
        return;
    summaryLabel->setText("正在导入…");
    SetBusy(true);
    GoodsImportResult result;
    try {
        result = ApplyGoodsImport(*check_, goods_, Mode(), now_(),
                                  [this](double share) { return Progress(share); });
    } catch (const std::exception& e) {
        // The step is ended first. The rows are then checked again against the goods file as it
        // now stands, and the window stays open for another try.
        SetBusy(false);
        Check();
        boxes_.Error("错误", MessageWithReason("导入商品时出错，商品文件没有改变。", e.what()));
        return;
    }
    SetBusy(false);
    // busy_ is already false here, so reject closes the window at once.
    if (result.cancelled) {
        boxes_.Inform("导入商品", "导入已取消，商品文件没有改变。");
        reject();
        return;
    }
    imported_ = true;
    std::string done = "成功导入 " + std::to_string(result.added + result.updated) +
                       " 个商品：新增 " + std::to_string(result.added) + " 个，更新 " +
                       std::to_string(result.updated) + " 个";
    // Rows can be rejected here only when the valid-rows-only box was ticked.
    if (!check_->rejected.empty())
        done += "；有问题的 " + std::to_string(check_->rejected.size()) + " 行没有导入";
    boxes_.Inform("导入商品", done + "。");
    accept();
}

void GoodsImportDialog::CancelOrClose() {
    reject();
}

void GoodsImportDialog::reject() {
    // Esc, the close box and 取消 alike: a running step is stopped first, and
    // the step itself closes the window once the goods file is as it was.
    if (busy_) {
        // Progress returns false on its next call, and the running step winds itself down.
        cancelAsked_ = true;
        return;
    }
    QDialog::reject();
}

}  // namespace pos
