#include "platform/ui/qt_message_boxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace pos {
namespace {

QMessageBox::Icon ToQt(BoxIcon icon) {
    switch (icon) {
        case BoxIcon::Error:
            return QMessageBox::Critical;
        case BoxIcon::Information:
            return QMessageBox::Information;
        case BoxIcon::Question:
            return QMessageBox::Question;
        case BoxIcon::Warning:
            return QMessageBox::Warning;
        case BoxIcon::None:
            return QMessageBox::NoIcon;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

BoxAnswer QtMessageBoxes::Show(const Box& box) {
    // First, so the line is there even if the box never closes.
    WriteBoxLogLine(box);

    QMessageBox dialog(QApplication::activeWindow());
    dialog.setWindowTitle(QString::fromStdString(box.caption));
    // Texts may carry file names or system messages; never read them as markup.
    dialog.setTextFormat(Qt::PlainText);
    dialog.setText(QString::fromStdString(box.text));
    dialog.setIcon(ToQt(box.icon));
    if (box.buttons == BoxButtons::YesNo) {
        dialog.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // The station speaks Chinese whatever translations the system has.
        dialog.button(QMessageBox::Yes)->setText("是(&Y)");
        dialog.button(QMessageBox::No)->setText("否(&N)");
        dialog.setDefaultButton(box.defaultAnswer == BoxAnswer::No ? QMessageBox::No
                                                                   : QMessageBox::Yes);
        dialog.setEscapeButton(QMessageBox::No);
        return dialog.exec() == QMessageBox::Yes ? BoxAnswer::Yes : BoxAnswer::No;
    }
    dialog.setStandardButtons(QMessageBox::Ok);
    dialog.button(QMessageBox::Ok)->setText("确定");
    dialog.exec();
    return BoxAnswer::Ok;
}

}  // namespace pos
