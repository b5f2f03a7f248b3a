#pragma once

#include <QDialog>
#include <string_view>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pos {

class MessageBoxes;
namespace data {
class Connection;
}

// Asks for the old password and the new one twice. Shown modally; the result 6
// means "确定(&Y)" with matching new passwords: the caller then reads the old
// and the new password from their fields. Any other result is a cancel.
class PasswordChangeWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int kResultYes = 6;
    static constexpr int kResultCancel = 2;

    explicit PasswordChangeWindow(MessageBoxes& boxes, QWidget* parent = nullptr);

    QFrame* fieldsFrame;
    QLabel* oldPasswordLabel;
    QLineEdit* oldPasswordField;
    QLabel* newPasswordLabel;
    QLineEdit* newPasswordField;
    QLabel* confirmPasswordLabel;
    QLineEdit* confirmPasswordField;
    QPushButton* okButton;
    QPushButton* cancelButton;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void ConfirmNewPassword();

    MessageBoxes& boxes_;
};

// Whose password: the cashier's is the first row of the login table, the
// administrator's the second.
enum class PasswordOwner { Cashier, Administrator };

enum class PasswordChange {
    Changed,
    NoPasswordFile,  // the owner's row is missing; nothing written
    WrongPassword,   // the old password does not match; nothing written
};

// Checks oldPassword against the owner's row of the login table and, when it
// matches, stores newPassword scrambled in that row only.
PasswordChange ChangeStoredPassword(data::Connection& sales, PasswordOwner owner,
                                    std::string_view oldPassword, std::string_view newPassword);

// The console's password buttons: the dialog, then the check and the write,
// each outcome told in a message box. A cancelled dialog touches nothing.
void RunPasswordChange(data::Connection& sales, PasswordOwner owner, MessageBoxes& boxes,
                       QWidget* parent);

}  // namespace pos
