#pragma once

#include <QDialog>

#include "sale/line_input.h"

class QLabel;
class QLineEdit;

namespace pos {

// Asks for one value: quantity, discount or unit price, by the caption of
// questionLabel. Enter validates and gives 6, Esc gives 7; nothing else closes it.
class LineInputDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kResultYes = 6;
    static constexpr int kResultNo = 7;

    LineInputDialog(InputQuestion question, QWidget* parent = nullptr);

    InputQuestion Question() const { return question_; }
    QString Text() const;

    QLabel* questionLabel;
    QLineEdit* valueField;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void showEvent(QShowEvent* event) override;

private:
    void ValueFieldKeyDown(QKeyEvent* event);

    InputQuestion question_;
    bool closeAllowed_ = false;
};

}  // namespace pos
