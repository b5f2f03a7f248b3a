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

    Label1 = new QLabel("用户名:", this);
    Label1->setObjectName("Label1");
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName("ComboBox1");
    ComboBox1->setEditable(true);
    ComboBox1->addItems({Q(kCashierRole), Q(kAdministratorRole)});
    ComboBox1->setCurrentText(Q(kCashierRole));
    Label2 = new QLabel("密码:", this);
    Label2->setObjectName("Label2");
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    Edit1->setEchoMode(QLineEdit::Password);
    BitBtn1 = new QPushButton("进入(&Y)", this);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton("退出(&X)", this);
    BitBtn2->setObjectName("BitBtn2");
    BitBtn2->setAutoDefault(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(ComboBox1, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(Edit1, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    grid->addLayout(buttons, 2, 0, 1, 2);
    setFixedSize(261, 174);

    // The password comes first in the tab order, so it has the focus on opening.
    setTabOrder(Edit1, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);
    setTabOrder(BitBtn2, ComboBox1);

    connect(BitBtn1, &QPushButton::clicked, this, Guarded([this] { BitBtn1Click(); }));
    connect(BitBtn2, &QPushButton::clicked, this, Guarded([this] { BitBtn2Click(); }));
}

QString LoginWindow::Role() const {
    return ComboBox1->currentText();
}

void LoginWindow::ClearPassword() {
    Edit1->clear();
}

void LoginWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centred on the cashier window, or on the screen while that is not up yet.
    QRect around = parentWidget() != nullptr && parentWidget()->isVisible()
                       ? parentWidget()->geometry()
                       : screen()->availableGeometry();
    move(around.center() - rect().center());
    Edit1->setFocus();
}

void LoginWindow::BitBtn1Click() {
    std::string role = Role().toStdString();
    LoginOutcome outcome = CheckLogin(sales_, role, Edit1->text().toStdString());
    switch (outcome) {
        case LoginOutcome::Accepted:
            loginAccepted_ = true;
            done(kResultYes);
            return;
        case LoginOutcome::UnknownRole:
            boxes_.Error("错误", "没有此用户名!");
            CountFailure();
            ComboBox1->lineEdit()->selectAll();
            Edit1->setFocus();
            return;
        case LoginOutcome::NoPasswordFile:
            boxes_.Error("错误", "找不到密码文件！");
            return;
        case LoginOutcome::WrongPassword:
            boxes_.Error("错误", role == kAdministratorRole ? "密码错误!" : "密码错误");
            CountFailure();
            Edit1->setFocus();
            Edit1->selectAll();
            return;
    }
}

void LoginWindow::CountFailure() {
    ++failedAttempts_;
    if (failedAttempts_ >= kFailuresAllowed) {
        programMustEnd_ = true;
        loginAccepted_ = true;  // nothing may hold the window open now
        done(kResultNo);
    }
}

void LoginWindow::BitBtn2Click() {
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

void LoginWindow::reject() {
    if (loginAccepted_)
        done(kResultNo);
}

}  // namespace pos
