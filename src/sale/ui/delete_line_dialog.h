#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;

namespace pos {

// Takes a line number; Enter deletes that line (through the callback) and
// closes, Esc and the close button close without deleting.
class DeleteLineDialog : public QDialog {
    Q_OBJECT
public:
    DeleteLineDialog(std::function<void(const QString&)> deleteLine, QWidget* parent = nullptr);

    QLabel* lineNumberCaption;
    QLineEdit* lineNumberField;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::function<void(const QString&)> deleteLine_;
};

}  // namespace pos
