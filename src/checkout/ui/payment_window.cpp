/*
 * Shows the payment window as a separate top-level window that stays on top, with due, tendered
 * and change. Open resets it for a new ticket and puts the focus in the tendered field. The
 * field's keys come through eventFilter: a press stores the text as it was, and Escape hides the
 * window and calls cancel. A release recomputes the change with ChangeText and restores the stored
 * text when the input is not an amount. Releasing Return or Enter, if that key was pressed here,
 * calls settle once per opening.
 */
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

// Read-only fields take no focus and are greyed, so only the tendered field can be typed in.
QLineEdit* Figures(QWidget* parent, const char* name, int pixels, bool readOnly) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setFont(SongFont(pixels, true));
    edit->setReadOnly(readOnly);
    if (readOnly) {
        edit->setFocusPolicy(Qt::NoFocus);
        // Only tenderedField is editable; dueField and changeField are filled by code.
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
    dueCaption = new QLabel("合计:", this);
    dueCaption->setObjectName("dueCaption");
    dueField = Figures(this, "dueField", 67, true);
    tenderedCaption = new QLabel("实收:", this);
    tenderedCaption->setObjectName("tenderedCaption");
    tenderedField = Figures(this, "tenderedField", 33, false);
    changeCaption = new QLabel("找零:", this);
    changeCaption->setObjectName("changeCaption");
    changeField = Figures(this, "changeField", 33, true);
    auto* grid = new QGridLayout(this);
    grid->addWidget(dueCaption, 0, 0);
    grid->addWidget(dueField, 0, 1);
    grid->addWidget(tenderedCaption, 1, 0);
    grid->addWidget(tenderedField, 1, 1);
    grid->addWidget(changeCaption, 2, 0);
    grid->addWidget(changeField, 2, 1);
    resize(508, 334);
    tenderedField->installEventFilter(this);
    // Stays empty until the first key press in the tendered field stores the text.
    lastTenderText_.clear();
}

void PaymentWindow::PlaceBeside(const QRect& cashierFrame) {
    // right() is left + width − 1, so the +1 lines up the right edges: a cashier frame from 0 to
    // 1023 and a 508-wide window give x = 516.
    move(cashierFrame.right() - frameGeometry().width() + 1, cashierFrame.top() + 27);
}

void PaymentWindow::Open(const QString& due) {
    // A fresh memory means only keys pressed since this Open count as pressed here, and settled_
    // lets Enter settle again.
    settled_ = false;
    tenderKeys_ = KeyPressMemory();
    dueField->setText(due);
    tenderedField->setText("0");
    changeField->setText("0");
    show();
    raise();
    activateWindow();
    tenderedField->setFocus();
    // Selecting the "0" lets the first digit typed replace it.
    tenderedField->selectAll();
}

bool PaymentWindow::eventFilter(QObject* watched, QEvent* event) {
    return RunGuardedFilter([&] {
        if (watched == tenderedField && event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Held Return or Enter repeats are swallowed; other repeats reach the field without
            // being recorded.
            if (key->isAutoRepeat())
                return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            TenderKeyDown(*key);
            // Escape is consumed; every other key goes on to the field after being recorded.
            return key->key() == Qt::Key_Escape;
        }
        if (watched == tenderedField && event->type() == QEvent::KeyRelease) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (!key->isAutoRepeat())
                TenderKeyUp(*key);
        }
        return QWidget::eventFilter(watched, event);
    });
}

void PaymentWindow::TenderKeyDown(const QKeyEvent& key) {
    // The filter runs before the field applies the key, so this text is the one to restore if the
    // key makes the input invalid.
    lastTenderText_ = tenderedField->text();
    tenderKeys_.Pressed(key);
    if (key.key() == Qt::Key_Escape) {
        hide();
        if (handlers_.cancel)
            handlers_.cancel();
    }
}

void PaymentWindow::TenderKeyUp(const QKeyEvent& key) {
    // Runs on every release, including Escape, Return and Enter, after the field has applied the
    // key.
    RecalculateChange();
    const bool pressedHere = tenderKeys_.Released(key);
    if (key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter)
        return;
    // A settle that returns false leaves settled_ false, so a later Enter can try again.
    if (pressedHere && !settled_ && handlers_.settle)
        settled_ = handlers_.settle();
}

void PaymentWindow::RecalculateChange() {
    QString tendered = tenderedField->text();
    // An empty field settles as "0", so its change is shown; a lone "-" is a
    // negative amount being started and shows the same until it is one.
    if (tendered.isEmpty() || tendered == "-")
        tendered = "0";
    // Typing "a" after "12", for example, gives "12a", which ChangeText rejects, so the field goes
    // back to "12".
    auto change = ChangeText(dueField->text().toStdString(), tendered.toStdString());
    if (change) {
        changeField->setText(QString::fromStdString(*change));
    } else {
        // Not an amount the station can hold: the key is undone without a word.
        tenderedField->setText(lastTenderText_);
    }
}

}  // namespace pos
