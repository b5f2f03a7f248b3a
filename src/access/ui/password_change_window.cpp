#include "access/ui/password_change_window.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "common/password_scramble.h"
#include "data/query.h"
#include "platform/message_boxes.h"
#include "platform/ui/guarded_handler.h"
#include "platform/ui/song_font.h"

namespace pos {
namespace {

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

    fieldsFrame = new QFrame(this);
    fieldsFrame->setObjectName("fieldsFrame");
    fieldsFrame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    oldPasswordLabel = NewLabel(fieldsFrame, "oldPasswordLabel", "旧密码:");
    oldPasswordField = PasswordEdit(fieldsFrame, "oldPasswordField");
    newPasswordLabel = NewLabel(fieldsFrame, "newPasswordLabel", "新密码:");
    newPasswordField = PasswordEdit(fieldsFrame, "newPasswordField");
    confirmPasswordLabel = NewLabel(fieldsFrame, "confirmPasswordLabel", "确认密码:");
    confirmPasswordField = PasswordEdit(fieldsFrame, "confirmPasswordField");
    auto* fields = new QGridLayout(fieldsFrame);
    fields->addWidget(oldPasswordLabel, 0, 0);
    fields->addWidget(oldPasswordField, 0, 1);
    fields->addWidget(newPasswordLabel, 1, 0);
    fields->addWidget(newPasswordField, 1, 1);
    fields->addWidget(confirmPasswordLabel, 2, 0);
    fields->addWidget(confirmPasswordField, 2, 1);

    okButton = new QPushButton("确定(&Y)", this);
    okButton->setObjectName("okButton");
    okButton->setDefault(true);
    cancelButton = new QPushButton("取消(&C)", this);
    cancelButton->setObjectName("cancelButton");
    cancelButton->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fieldsFrame);
    layout->addLayout(buttons);
    setFixedSize(349, 163);

    setTabOrder(oldPasswordField, newPasswordField);
    setTabOrder(newPasswordField, confirmPasswordField);
    setTabOrder(confirmPasswordField, okButton);
    setTabOrder(okButton, cancelButton);

    connect(okButton, &QPushButton::clicked, this, Guarded([this] { ConfirmNewPassword(); }));
    connect(cancelButton, &QPushButton::clicked, this, Guarded([this] { reject(); }));
}

void PasswordChangeWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centred on the window that opened it, or on the screen.
    QWidget* owner = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    QRect around =
        owner != nullptr && owner->isVisible() ? owner->geometry() : screen()->availableGeometry();
    move(around.center() - rect().center());
    oldPasswordField->setFocus();
}

void PasswordChangeWindow::ConfirmNewPassword() {
    if (newPasswordField->text() != confirmPasswordField->text()) {
        // The message box service has no icon-less box; the error icon is nearest.
        boxes_.Show({"错误", "新密码和确认新密码不一致！", BoxIcon::None, BoxButtons::Ok});
        return;
    }
    done(kResultYes);
}

void PasswordChangeWindow::reject() {
    done(kResultCancel);
}

PasswordChange ChangeStoredPassword(data::Connection& sales, PasswordOwner owner,
                                    std::string_view oldPassword, std::string_view newPassword) {
    const std::string old = PasswordScramble(oldPassword);
    data::Query q(sales);
    q.SetSql("select * from Login");
    q.Open();
    if (owner == PasswordOwner::Administrator) {
        if (q.RecordCount() < 2)
            return PasswordChange::NoPasswordFile;
        q.Next();
    } else if (q.IsEmpty()) {
        return PasswordChange::NoPasswordFile;
    }
    if (q.FieldByName("PW").AsText() != old)
        return PasswordChange::WrongPassword;
    q.Edit();
    q.SetField("PW", PasswordScramble(newPassword));
    q.Post();
    return PasswordChange::Changed;
}

void RunPasswordChange(data::Connection& sales, PasswordOwner owner, MessageBoxes& boxes,
                       QWidget* parent) {
    PasswordChangeWindow dialog(boxes, parent);
    if (dialog.exec() != PasswordChangeWindow::kResultYes)
        return;
    switch (ChangeStoredPassword(sales, owner, dialog.oldPasswordField->text().toStdString(),
                                 dialog.newPasswordField->text().toStdString())) {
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
