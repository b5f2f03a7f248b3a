/*
 * Collects the old password and the new one twice in a modal dialog, and writes the change to the
 * login table. RunPasswordChange shows the dialog on the stack and goes on only when it closed
 * with 6. It then hands the old and new text to ChangeStoredPassword and reports the outcome in a
 * message box. ChangeStoredPassword picks the owner's row by position, compares scrambled texts
 * and writes only on a match.
 */
#include "access/ui/password_change_window.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "data/password_scramble.h"
#include "data/query.h"
#include "platform/message_boxes.h"
#include "platform/ui/guarded_handler.h"
#include "platform/ui/song_font.h"

namespace pos {
namespace {

// Builds a masked line edit owned by parent, so its text never shows on screen.
QLineEdit* PasswordEdit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QLabel* NewLabel(QWidget* parent, const char* name, const char* caption) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    return label;
}

}  // namespace

PasswordChangeWindow::PasswordChangeWindow(MessageBoxes& boxes, QWidget* parent)
    : QDialog(parent), boxes_(boxes) {
    setObjectName("PasswordChangeWindow");
    setWindowTitle("更改密码");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFont(SongFont(16));

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName("Bevel1");
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Label1 = NewLabel(Bevel1, "Label1", "旧密码:");
    Edit1 = PasswordEdit(Bevel1, "Edit1");
    Label2 = NewLabel(Bevel1, "Label2", "新密码:");
    Edit2 = PasswordEdit(Bevel1, "Edit2");
    Label3 = NewLabel(Bevel1, "Label3", "确认密码:");
    Edit3 = PasswordEdit(Bevel1, "Edit3");
    auto* fields = new QGridLayout(Bevel1);
    fields->addWidget(Label1, 0, 0);
    fields->addWidget(Edit1, 0, 1);
    fields->addWidget(Label2, 1, 0);
    fields->addWidget(Edit2, 1, 1);
    fields->addWidget(Label3, 2, 0);
    fields->addWidget(Edit3, 2, 1);

    BitBtn1 = new QPushButton("确定(&Y)", this);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton("取消(&C)", this);
    BitBtn2->setObjectName("BitBtn2");
    BitBtn2->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Bevel1);
    layout->addLayout(buttons);
    setFixedSize(349, 163);

    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, Edit3);
    setTabOrder(Edit3, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);

    connect(BitBtn1, &QPushButton::clicked, this, Guarded([this] { BitBtn1Click(); }));
    connect(BitBtn2, &QPushButton::clicked, this, Guarded([this] { reject(); }));
}

void PasswordChangeWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centred on the window that opened it, or on the screen.
    QWidget* owner = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    QRect around =
        owner != nullptr && owner->isVisible() ? owner->geometry() : screen()->availableGeometry();
    move(around.center() - rect().center());
    // The old password gets the focus on each showing.
    Edit1->setFocus();
}

void PasswordChangeWindow::BitBtn1Click() {
    // The old password is not checked here. Only the two new fields must agree, and a mismatch
    // keeps the dialog open, so two empty new passwords pass.
    if (Edit2->text() != Edit3->text()) {
        // The message box service has no icon-less box; the error icon is nearest.
        boxes_.Show({"错误", "新密码和确认新密码不一致！", BoxIcon::None, BoxButtons::Ok});
        return;
    }
    // 6 is the only result RunPasswordChange acts on.
    done(kResultYes);
}

// The cancel button, the close box and Esc all end here, so every way out but confirming gives 2
// and writes nothing.
void PasswordChangeWindow::reject() {
    done(kResultCancel);
}

PasswordChange ChangeStoredPassword(data::Connection& sales, PasswordOwner owner,
                                    std::string_view oldPassword, std::string_view newPassword) {
    // Passwords are compared in scrambled form: the old password is scrambled here and compared as
    // text with the stored PW field.
    const std::string old = PasswordScramble(oldPassword);
    data::Query q(sales);
    q.SetSql("select * from Login");
    q.Open();
    // Rows are taken by position in the query's order. The administrator needs at least two rows
    // and uses the second; the cashier needs one and uses the first. With exactly one row, a
    // change of the administrator's password returns NoPasswordFile.
    if (owner == PasswordOwner::Administrator) {
        if (q.RecordCount() < 2)
            return PasswordChange::NoPasswordFile;
        q.Next();
    } else if (q.IsEmpty()) {
        return PasswordChange::NoPasswordFile;
    }
    if (q.FieldByName("PW").AsText() != old)
        return PasswordChange::WrongPassword;
    // Edit and Post touch only the current row, so the other owner's password is left as it was.
    q.Edit();
    q.SetField("PW", PasswordScramble(newPassword));
    q.Post();
    return PasswordChange::Changed;
}

void RunPasswordChange(data::Connection& sales, PasswordOwner owner, MessageBoxes& boxes,
                       QWidget* parent) {
    // The fields are read after exec returns, while the dialog object still exists on the stack.
    PasswordChangeWindow dialog(boxes, parent);
    if (dialog.exec() != PasswordChangeWindow::kResultYes)
        return;
    switch (ChangeStoredPassword(sales, owner, dialog.Edit1->text().toStdString(),
                                 dialog.Edit2->text().toStdString())) {
        case PasswordChange::NoPasswordFile:
            boxes.Error("错误", "找不到密码文件!");
            return;
        case PasswordChange::WrongPassword:
            boxes.Error("错误", "密码错误");
            return;
        case PasswordChange::Changed:
            boxes.Inform("成功", "密码修改成功！");
            return;
    }
}

}  // namespace pos
