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
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint);
    Label1 = new QLabel(InputCaption(question), this);
    Label1->setObjectName("Label1");
    Label1->setFont(SongFont(24, true));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    Edit1->setFont(SongFont(24));
    Edit1->setFixedWidth(56);
    Edit1->setToolTip("按ENTER输入");
    Edit1->installEventFilter(this);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Edit1);
    setFixedSize(145, 79);
}

QString LineInputDialog::Text() const {
    return Edit1->text();
}

void LineInputDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (parentWidget() != nullptr) {
        move(parentWidget()->geometry().center() - rect().center());
    }
    Edit1->setFocus();
}

bool LineInputDialog::eventFilter(QObject* watched, QEvent* event) {
    return RunGuardedFilter([&] {
        if (watched == Edit1 && event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                key->key() == Qt::Key_Escape) {
                Edit1KeyDown(key);
                return true;
            }
        }
        return QDialog::eventFilter(watched, event);
    });
}

void LineInputDialog::Edit1KeyDown(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        closeAllowed_ = true;
        done(kResultNo);
        return;
    }
    Edit1->setText(QString::fromStdString(ValidateInput(question_, Edit1->text().toStdString())));
    closeAllowed_ = true;
    done(kResultYes);
}

void LineInputDialog::closeEvent(QCloseEvent* event) {
    if (!closeAllowed_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void LineInputDialog::reject() {
    if (closeAllowed_)
        done(kResultNo);
}

}  // namespace pos
