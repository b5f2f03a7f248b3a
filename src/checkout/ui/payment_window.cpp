#include "checkout/ui/payment_window.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include "checkout/settlement.h"
#include "platform/ui/guarded_handler.h"
#include "platform/ui/song_font.h"

namespace pos {
namespace {

QLineEdit* Figures(QWidget* parent, const char* name, int pixels, bool readOnly) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setFont(SongFont(pixels, true));
    edit->setReadOnly(readOnly);
    if (readOnly) {
        edit->setFocusPolicy(Qt::NoFocus);
        edit->setStyleSheet("background: #c0c0c0");
    }
    return edit;
}

}  // namespace

PaymentWindow::PaymentWindow(Handlers handlers, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      handlers_(std::move(handlers)) {
    setObjectName("PaymentWindow");
    setWindowTitle("收钱");
    setFont(SongFont(21, true));
    Label1 = new QLabel("合计:", this);
    Label1->setObjectName("Label1");
    Edit1 = Figures(this, "Edit1", 67, true);
    Label2 = new QLabel("实收:", this);
    Label2->setObjectName("Label2");
    Edit2 = Figures(this, "Edit2", 33, false);
    Label3 = new QLabel("找零:", this);
    Label3->setObjectName("Label3");
    Edit3 = Figures(this, "Edit3", 33, true);
    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(Edit2, 1, 1);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(Edit3, 2, 1);
    resize(508, 334);
    Edit2->installEventFilter(this);
    lastTenderText_.clear();
}

void PaymentWindow::PlaceBeside(const QRect& cashierFrame) {
    move(cashierFrame.right() - frameGeometry().width() + 1, cashierFrame.top() + 27);
}

void PaymentWindow::Open(const QString& due) {
    settled_ = false;
    tenderKeys_ = KeyPressMemory();
    Edit1->setText(due);
    Edit2->setText("0");
    Edit3->setText("0");
    show();
    raise();
    activateWindow();
    Edit2->setFocus();
    Edit2->selectAll();
}

bool PaymentWindow::eventFilter(QObject* watched, QEvent* event) {
    return RunGuardedFilter([&] {
        if (watched == Edit2 && event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->isAutoRepeat())
                return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            Edit2KeyDown(*key);
            return key->key() == Qt::Key_Escape;
        }
        if (watched == Edit2 && event->type() == QEvent::KeyRelease) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (!key->isAutoRepeat())
                Edit2KeyUp(*key);
        }
        return QWidget::eventFilter(watched, event);
    });
}

void PaymentWindow::Edit2KeyDown(const QKeyEvent& key) {
    lastTenderText_ = Edit2->text();
    tenderKeys_.Pressed(key);
    if (key.key() == Qt::Key_Escape) {
        hide();
        if (handlers_.cancel)
            handlers_.cancel();
    }
}

void PaymentWindow::Edit2KeyUp(const QKeyEvent& key) {
    RecalculateChange();
    const bool pressedHere = tenderKeys_.Released(key);
    if (key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter)
        return;
    if (pressedHere && !settled_ && handlers_.settle)
        settled_ = handlers_.settle();
}

void PaymentWindow::RecalculateChange() {
    QString tendered = Edit2->text();
    // An empty field settles as "0", so its change is shown; a lone "-" is a
    // negative amount being started and shows the same until it is one.
    if (tendered.isEmpty() || tendered == "-")
        tendered = "0";
    auto change = ChangeText(Edit1->text().toStdString(), tendered.toStdString());
    if (change) {
        Edit3->setText(QString::fromStdString(*change));
    } else {
        // Not an amount the station can hold: the key is undone without a word.
        Edit2->setText(lastTenderText_);
    }
}

}  // namespace pos
