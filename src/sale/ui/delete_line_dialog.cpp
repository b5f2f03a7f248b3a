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
    Label1 = new QLabel("序号:", this);
    Label1->setObjectName("Label1");
    Label1->setFont(SongFont(24, true));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    Edit1->setFont(SongFont(24));
    Edit1->setToolTip("按ENTER输入");
    Edit1->installEventFilter(this);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Edit1);
    setFixedSize(163, 108);
}

void DeleteLineDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (parentWidget() != nullptr) {
        move(parentWidget()->geometry().center() - rect().center());
    }
    Edit1->setFocus();
    Edit1->selectAll();
}

bool DeleteLineDialog::eventFilter(QObject* watched, QEvent* event) {
    return RunGuardedFilter([&] {
        if (watched == Edit1 && event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                // Closes even when the deletion reports a printer failure.
                struct CloseAfter {
                    DeleteLineDialog* dialog;
                    ~CloseAfter() { dialog->accept(); }
                } closeAfter{this};
                deleteLine_(Edit1->text());
                return true;
            }
        }
        return QDialog::eventFilter(watched, event);
    });
}

}  // namespace pos
