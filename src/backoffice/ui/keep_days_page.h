#pragma once

#include <QString>
#include <QWidget>
#include <filesystem>

class QLabel;
class QLineEdit;
class QPushButton;

namespace pos {

class IniFile;
class MessageBoxes;

// The console's "数据维护" page: how many days of sales data to keep, stored
// in setup.ini. Only whole numbers may stand in its field.
class KeepDaysPage : public QWidget {
    Q_OBJECT
public:
    KeepDaysPage(std::filesystem::path programDir, MessageBoxes& boxes, QWidget* parent = nullptr);

    // Fills the days from setup.ini before each showing of the console.
    void FillFromSettings(const IniFile& ini);

    // The field's text before the latest key pressed in it.
    const QString& LastKeepDaysText() const { return lastKeepDaysText_; }

    QLabel* keepLabel;
    QLineEdit* keepDaysField;
    QLabel* daysOfDataLabel;
    QPushButton* saveKeepDaysButton;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SaveKeepDays();
    void UndoIfNotWholeNumber();

    std::filesystem::path programDir_;
    MessageBoxes& boxes_;
    QString lastKeepDaysText_;
};

}  // namespace pos
