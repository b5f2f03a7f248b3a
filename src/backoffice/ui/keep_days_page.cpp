/*
 * Shows how many days of sales data to keep, fills that number from the settings file and writes
 * it back on save. The constructor builds the row and makes the page the event filter of the days
 * field. Each key press there records the text as it was, and the matching release undoes the key
 * when the text no longer parses as a whole number. FillFromSettings and SaveKeepDays use the same
 * keep-days key, so a saved value returns at the next fill.
 */
#include "backoffice/ui/keep_days_page.h"

#include "backoffice/ui/console_button.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <string>
#include <utility>

#include "common/number_text.h"
#include "data/ini_file.h"
#include "data/station_settings.h"
#include "platform/message_boxes.h"
#include "platform/ui/guarded_handler.h"

namespace pos {

KeepDaysPage::KeepDaysPage(std::filesystem::path programDir, MessageBoxes& boxes, QWidget* parent)
    : QWidget(parent), programDir_(std::move(programDir)), boxes_(boxes) {
    setObjectName("KeepDaysPage");

    keepLabel = new QLabel("保留", this);
    keepLabel->setObjectName("keepLabel");
    // Starts at 30 until FillFromSettings puts the stored value in.
    keepDaysField = new QLineEdit("30", this);
    keepDaysField->setObjectName("keepDaysField");
    daysOfDataLabel = new QLabel("天内数据", this);
    daysOfDataLabel->setObjectName("daysOfDataLabel");
    saveKeepDaysButton = NewConsoleButton(this, "saveKeepDaysButton", "保存");

    auto* line = new QHBoxLayout;
    line->addWidget(keepLabel);
    line->addWidget(keepDaysField);
    line->addWidget(daysOfDataLabel);
    line->addWidget(saveKeepDaysButton);
    line->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(line);
    layout->addStretch();

    // Lets eventFilter see the field's key events before the field itself handles them.
    keepDaysField->installEventFilter(this);
    connect(saveKeepDaysButton, &QPushButton::clicked, this, Guarded([this] { SaveKeepDays(); }));
}

void KeepDaysPage::FillFromSettings(const IniFile& ini) {
    const std::string days = ReadSetting(ini, setup_key::kKeepDays);
    keepDaysField->setText(QString::fromStdString(days));
}

// A failed write escapes to the standard error box with its reason.
void KeepDaysPage::SaveKeepDays() {
    IniFile ini(FindSettingsFile(programDir_));
    WriteSetting(ini, setup_key::kKeepDays, keepDaysField->text().toStdString());
    boxes_.Inform("成功", "保存成功");
}

// Only whole numbers may stand in the days field: any key that leaves something
// else (the empty text included) is undone.
void KeepDaysPage::UndoIfNotWholeNumber() {
    // Example: with "30" shown, typing "a" stores "30" on the press, the field reads "30a" at the
    // release, parsing fails and "30" comes back.
    if (!ParseInteger(keepDaysField->text().toStdString()))
        keepDaysField->setText(lastKeepDaysText_);
}

bool KeepDaysPage::eventFilter(QObject* watched, QEvent* event) {
    return RunGuardedFilter([&] {
        if (watched == keepDaysField) {
            if (event->type() == QEvent::KeyPress)
                lastKeepDaysText_ = keepDaysField->text();
            else if (event->type() == QEvent::KeyRelease)
                UndoIfNotWholeNumber();
        }
        // The event is always passed on, so the field still receives every key.
        return QWidget::eventFilter(watched, event);
    });
}

}  // namespace pos
