/*
 * Runs the modal login. The chosen role and the typed password go to CheckLogin, and the dialog
 * ends with 6 on success or 7 when the program must end. TryLogin handles each outcome, and
 * CountFailure ends the dialog after kFailuresAllowed failures. loginAccepted_ is the gate that
 * closeEvent and reject share: the window refuses to close until a login succeeds, the failures
 * run out or exit is chosen. Once set, the flag stays set for later showings.
 */
#include "access/ui/login_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include "access/login_check.h"
#include "platform/message_boxes.h"
#include "platform/ui/guarded_handler.h"
#include "platform/ui/song_font.h"

namespace pos {
namespace {

// Converts by the view's size rather than by a terminating zero, so the view need not be
// zero-terminated.
QString Q(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<int>(s.size()));
}

}  // namespace

LoginWindow::LoginWindow(data::Connection& sales, MessageBoxes& boxes, QWidget* parent)
    : QDialog(parent), sales_(sales), boxes_(boxes) {
    setObjectName("LoginWindow");
    setWindowTitle("登陆");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFont(SongFont(16));

    roleLabel = new QLabel("用户名:", this);
    roleLabel->setObjectName("roleLabel");
    roleBox = new QComboBox(this);
    roleBox->setObjectName("roleBox");
    // Editable, so any role text can be typed; CheckLogin judges whatever text is there.
    roleBox->setEditable(true);
    roleBox->addItems({Q(kCashierRole), Q(kAdministratorRole)});
    roleBox->setCurrentText(Q(kCashierRole));
    passwordLabel = new QLabel("密码:", this);
    passwordLabel->setObjectName("passwordLabel");
    passwordField = new QLineEdit(this);
    passwordField->setObjectName("passwordField");
    passwordField->setEchoMode(QLineEdit::Password);
    enterButton = new QPushButton("进入(&Y)", this);
    enterButton->setObjectName("enterButton");
    // Enter triggers a login, and the exit button never becomes the default when it gets the
    // focus.
    enterButton->setDefault(true);
    exitButton = new QPushButton("退出(&X)", this);
    exitButton->setObjectName("exitButton");
    exitButton->setAutoDefault(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(roleLabel, 0, 0);
    grid->addWidget(roleBox, 0, 1);
    grid->addWidget(passwordLabel, 1, 0);
    grid->addWidget(passwordField, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(enterButton);
    buttons->addWidget(exitButton);
    grid->addLayout(buttons, 2, 0, 1, 2);
    setFixedSize(261, 174);

    // The password comes first in the tab order, so it has the focus on opening.
    setTabOrder(passwordField, enterButton);
    setTabOrder(enterButton, exitButton);
    setTabOrder(exitButton, roleBox);

    connect(enterButton, &QPushButton::clicked, this, Guarded([this] { TryLogin(); }));
    connect(exitButton, &QPushButton::clicked, this, Guarded([this] { ExitProgram(); }));
}

QString LoginWindow::Role() const {
    return roleBox->currentText();
}

void LoginWindow::ClearPassword() {
    passwordField->clear();
}

void LoginWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centred on the cashier window, or on the screen while that is not up yet.
    QRect around = parentWidget() != nullptr && parentWidget()->isVisible()
                       ? parentWidget()->geometry()
                       : screen()->availableGeometry();
    // On a 1024×768 parent at the origin the centre is (511, 383), and this 261×174 window's own
    // centre is (130, 86), so the window goes to (381, 297).
    move(around.center() - rect().center());
    passwordField->setFocus();
}

void LoginWindow::TryLogin() {
    std::string role = Role().toStdString();
    LoginOutcome outcome = CheckLogin(sales_, role, passwordField->text().toStdString());
    switch (outcome) {
        case LoginOutcome::Accepted:
            loginAccepted_ = true;
            done(kResultYes);
            return;
        case LoginOutcome::UnknownRole:
            boxes_.Error("错误", "没有此用户名!");
            CountFailure();
            // The typed role is selected for retyping, while the focus returns to the password.
            roleBox->lineEdit()->selectAll();
            passwordField->setFocus();
            return;
        // A missing password file is not counted as a failure, and the fields are left as they
        // are.
        case LoginOutcome::NoPasswordFile:
            boxes_.Error("错误", "找不到密码文件！");
            return;
        case LoginOutcome::WrongPassword:
            boxes_.Error("错误", role == kAdministratorRole ? "密码错误!" : "密码错误");
            CountFailure();
            passwordField->setFocus();
            passwordField->selectAll();
            return;
    }
}

void LoginWindow::CountFailure() {
    ++failedAttempts_;
    // With kFailuresAllowed at 5, the fifth failure reaches 5 >= 5 and ends the showing with
    // kResultNo.
    if (failedAttempts_ >= kFailuresAllowed) {
        programMustEnd_ = true;
        loginAccepted_ = true;  // nothing may hold the window open now
        done(kResultNo);
    }
}

void LoginWindow::ExitProgram() {
    loginAccepted_ = true;
    programMustEnd_ = true;
    done(kResultNo);
}

void LoginWindow::keyPressEvent(QKeyEvent* event) {
    // Esc does nothing here, before a login or after one: back from the
    // console the close box may end the run, but a stray Esc must not.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void LoginWindow::closeEvent(QCloseEvent* event) {
    // Refused without a word until a login succeeded or the user chose to leave.
    if (!loginAccepted_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Before any login a reject is dropped, so the dialog stays open; after one it ends the showing
// with kResultNo.
void LoginWindow::reject() {
    if (loginAccepted_)
        done(kResultNo);
}

}  // namespace pos
