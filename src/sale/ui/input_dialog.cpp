/*
 * A fixed-size dialog that asks one value for an InputQuestion, with its title and caption taken
 * from that question. Only Enter and Esc in the field end it. Enter replaces the field text with
 * what ValidateInput returns and finishes with kResultYes, and Esc finishes with kResultNo.
 * closeAllowed_ holds off the title-bar close and QDialog's own Esc handling until one of those
 * keys has been pressed.
 */
#include "sale/ui/input_dialog.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include "platform/ui/guarded_handler.h"
#include "platform/ui/song_font.h"

namespace pos {

LineInputDialog::LineInputDialog(InputQuestion question, QWidget* parent)
    : QDialog(parent), question_(question) {
    setObjectName("LineInputDialog");
    setWindowTitle(InputWindowTitle(question));
    // These hints leave out a close-button hint, so the title bar shows no close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint);
    questionLabel = new QLabel(InputCaption(question), this);
    questionLabel->setObjectName("questionLabel");
    questionLabel->setFont(SongFont(24, true));
    valueField = new QLineEdit(this);
    valueField->setObjectName("valueField");
    valueField->setFont(SongFont(24));
    valueField->setFixedWidth(56);
    valueField->setToolTip("按ENTER输入");
    valueField->installEventFilter(this);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(questionLabel);
    layout->addWidget(valueField);
    setFixedSize(145, 79);
}

QString LineInputDialog::Text() const {
    return valueField->text();
}

void LineInputDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (parentWidget() != nullptr) {
        move(parentWidget()->geometry().center() - rect().center());
    }
    valueField->setFocus();
}

bool LineInputDialog::eventFilter(QObject* watched, QEvent* event) {
    return RunGuardedFilter([&] {
        if (watched == valueField && event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                key->key() == Qt::Key_Escape) {
                ValueFieldKeyDown(key);
                return true;
            }
        }
        return QDialog::eventFilter(watched, event);
    });
}

void LineInputDialog::ValueFieldKeyDown(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        closeAllowed_ = true;
        done(kResultNo);
        return;
    }
    // ValidateInput runs before setText. If it throws, closeAllowed_ stays false and the dialog
    // stays open with the text as typed.
    valueField->setText(
        QString::fromStdString(ValidateInput(question_, valueField->text().toStdString())));
    closeAllowed_ = true;
    done(kResultYes);
}

void LineInputDialog::closeEvent(QCloseEvent* event) {
    // Any close request that comes before Enter or Esc, such as Alt+F4, is ignored.
    if (!closeAllowed_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void LineInputDialog::reject() {
    // QDialog calls reject() on Esc; until closeAllowed_ is set it does nothing, and after that it
    // gives kResultNo rather than Rejected.
    if (closeAllowed_)
        done(kResultNo);
}

}  // namespace pos
