#pragma once

#include <QWidget>
#include <functional>

#include "platform/ui/key_press_memory.h"

class QLabel;
class QLineEdit;

namespace pos {

// The payment window: amount due, amount tendered, change. Not modal; the
// cashier window hides it with the next key. Enter in tenderedField settles.
class PaymentWindow : public QWidget {
    Q_OBJECT
public:
    struct Handlers {
        // Enter released in tenderedField; true when the ticket was settled.
        std::function<bool()> settle;
        std::function<void()> cancel;  // Esc in tenderedField
    };

    explicit PaymentWindow(Handlers handlers, QWidget* parent = nullptr);

    // Shows the amount due with "0" tendered and no change, the tender selected.
    void Open(const QString& due);
    // Lines up with the cashier window: right edges equal, 27 pixels below its top.
    void PlaceBeside(const QRect& cashierFrame);

    QLabel* dueCaption;
    QLineEdit* dueField;
    QLabel* tenderedCaption;
    QLineEdit* tenderedField;
    QLabel* changeCaption;
    QLineEdit* changeField;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void TenderKeyDown(const QKeyEvent& key);
    void TenderKeyUp(const QKeyEvent& key);
    void RecalculateChange();

    Handlers handlers_;
    QString lastTenderText_;  // tenderedField as it stood at the latest key-down
    // One settlement per opening: a bounced or repeated Enter must not settle
    // the next (empty) ticket. Enter counts only as a press and release here.
    bool settled_ = false;
    KeyPressMemory tenderKeys_;
};

}  // namespace pos
