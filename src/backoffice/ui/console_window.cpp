#include "backoffice/ui/console_window.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/ini_file.h"
#include "platform/message_boxes.h"

namespace pos {

TFormCpos::TFormCpos(MessageBoxes& boxes, QWidget* parent) : QDialog(parent), boxes_(boxes) {
    setObjectName("TFormCpos");
    setWindowTitle("恒远软件");
    BitBtn9 = new QPushButton("返回登陆界面(&R)", this);
    BitBtn9->setObjectName("BitBtn9");
    BitBtn4 = new QPushButton("退出(&X)", this);
    BitBtn4->setObjectName("BitBtn4");
    BitBtn9->setAutoDefault(false);
    BitBtn4->setAutoDefault(false);
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn9);
    buttons->addWidget(BitBtn4);
    layout->addLayout(buttons);
    connect(BitBtn9, &QPushButton::clicked, this, [this] { done(kResultBackToLogin); });
    connect(BitBtn4, &QPushButton::clicked, this, [this] { done(kResultExit); });
}

void TFormCpos::FillConsoleFromSettings(const IniFile&) {}

void TFormCpos::showEvent(QShowEvent* event) {
    leaving_ = false;
    QDialog::showEvent(event);
    setWindowState(windowState() | Qt::WindowMaximized);
}

// Every way out asks first; only Yes leaves.
void TFormCpos::done(int result) {
    if (!boxes_.Ask("退出", "确定退出吗？"))
        return;
    leaving_ = true;
    QDialog::done(result);
}

void TFormCpos::reject() {
    done(kResultExit);
}

void TFormCpos::closeEvent(QCloseEvent* event) {
    if (leaving_) {
        event->accept();
        return;
    }
    event->ignore();
    done(kResultExit);
}

}  // namespace pos
