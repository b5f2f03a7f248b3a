/*
 * A small prompt for a line number. Enter in the field passes the field's text, unchecked, to the
 * deleteLine callback given at construction and then accepts the dialog. Every other key goes on
 * to the field as usual. Each time it is shown, the dialog centres itself on its parent and puts
 * the focus in the field.
 */
#include "sale/ui/delete_line_dialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include "platform/ui/guarded_handler.h"
#include "platform/ui/song_font.h"

namespace pos {

DeleteLineDialog::DeleteLineDialog(std::function<void(const QString&)> deleteLine, QWidget* parent)
    : QDialog(parent), deleteLine_(std::move(deleteLine)) {
    setObjectName("DeleteLineDialog");
    setWindowTitle("输入删除序号");
    lineNumberCaption = new QLabel("序号:", this);
    lineNumberCaption->setObjectName("lineNumberCaption");
    lineNumberCaption->setFont(SongFont(24, true));
    lineNumberField = new QLineEdit(this);
    lineNumberField->setObjectName("lineNumberField");
    lineNumberField->setFont(SongFont(24));
    lineNumberField->setToolTip("按ENTER输入");
    lineNumberField->installEventFilter(this);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(lineNumberCaption);
    layout->addWidget(lineNumberField);
    setFixedSize(163, 108);
}

void DeleteLineDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (parentWidget() != nullptr) {
        // Aligns the two rectangles' centres. This runs after QDialog::showEvent, and rect() is
        // the fixed 163 by 108 size set in the constructor.
        move(parentWidget()->geometry().center() - rect().center());
    }
    lineNumberField->setFocus();
    // Selects any earlier text so that the next digit typed replaces it.
    lineNumberField->selectAll();
}

bool DeleteLineDialog::eventFilter(QObject* watched, QEvent* event) {
    return RunGuardedFilter([&] {
        if (watched == lineNumberField && event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                // Closes even when the deletion reports a printer failure.
                struct CloseAfter {
                    DeleteLineDialog* dialog;
                    // accept() sits in a destructor, so it runs whenever this block is left,
                    // whether deleteLine_ returns or throws.
                    ~CloseAfter() { dialog->accept(); }
                } closeAfter{this};
                deleteLine_(lineNumberField->text());
                // Returning true keeps the Enter from also reaching the field or the dialog's
                // default button.
                return true;
            }
        }
        return QDialog::eventFilter(watched, event);
    });
}

}  // namespace pos
