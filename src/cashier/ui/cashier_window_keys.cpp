/*
 * Routes the cashier window's key presses and releases to the rule table that KeyTable builds.
 * Keys typed into codeField or lineList come through eventFilter, and keys sent to the window
 * itself come through keyPressEvent and keyReleaseEvent. Every press is recorded in keys_ and
 * hides the payment window. FindKeyRule then finds the first matching rule and runs its pressed
 * action. A release runs the rule's letGo action only when keys_.Released accepts it. An action
 * returns true to consume the key; false lets the control or the QWidget base handle it.
 */
#include "cashier/ui/cashier_window.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTreeWidget>

#include "checkout/ui/payment_window.h"
#include "platform/ui/guarded_handler.h"

// The cashier window's keys, seen before its controls.
namespace pos {

// Rules are matched in order and the first match wins, so a text rule placed before a key rule
// would take precedence over it.
std::vector<CashierWindow::KeyRule> CashierWindow::KeyTable() {
    // run turns a member command into an action that ignores the receiver and always consumes the
    // key.
    auto run = [this](void (CashierWindow::*command)()) {
        return [this, command](QObject*) {
            (this->*command)();
            return true;
        };
    };
    // ask opens the input dialog with false as its second argument; the menu's entries for the
    // same questions pass true.
    auto ask = [this](InputQuestion question) {
        return [this, question](QObject*) {
            ShowInputDialog(question, false);
            return true;
        };
    };
    const KeyAction intoTheList = [this](QObject* receiver) { return MoveIntoList(receiver); };
    // Return and Enter act only on keys that reached codeField; in the list or on the window
    // itself they pass on unhandled.
    const KeyAction enter = [this](QObject* receiver) {
        if (receiver != codeField)
            return false;
        ResolveCodeField();
        return true;
    };
    // The keypad plus is consumed on press by takeOnly, so it never types into the code field;
    // payment opens only on its release.
    const KeyAction pay = [this](QObject*) {
        EmptyCodeField();
        OpenPaymentWindow();
        return true;
    };
    // A point typed into an empty code field opens the menu; otherwise it is text.
    const KeyAction menu = [this](QObject*) {
        // The && short-circuits, so the menu opens only when the field is empty; a dismissed menu
        // returns false and the point is then typed.
        return codeField->text().isEmpty() && CommandMenuFromKey();
    };
    const KeyAction takeOnly = [](QObject*) { return true; };
    // An empty std::function; HandleKeyPress and HandleKeyRelease test an action before calling
    // it, so none simply leaves the key unmatched.
    const KeyAction none;
    return {
        // {key, text matched instead of the key, keypad only, pressed, let go}
        {Qt::Key_Up, nullptr, false, intoTheList, none},
        {Qt::Key_Down, nullptr, false, intoTheList, none},
        {Qt::Key_Minus, nullptr, true, run(&CashierWindow::AskWhichLineToDelete), none},
        {Qt::Key_Plus, nullptr, true, takeOnly, pay},
        {Qt::Key_F2, nullptr, false, ask(InputQuestion::Quantity), none},
        {Qt::Key_F5, nullptr, false, ask(InputQuestion::Discount), none},
        {Qt::Key_F9, nullptr, false, ask(InputQuestion::UnitPrice), none},
        {Qt::Key_Escape, nullptr, false, run(&CashierWindow::ClearAllQuestion),
         run(&CashierWindow::EmptyCodeField)},
        {Qt::Key_F8, nullptr, false, none, run(&CashierWindow::EmptyCodeField)},
        {0, ".", false, menu, none},
        {Qt::Key_Return, nullptr, false, enter, none},
        {Qt::Key_Enter, nullptr, false, enter, none},
    };
}

const CashierWindow::KeyRule* CashierWindow::FindKeyRule(const QKeyEvent& event) const {
    // For example, the keypad minus carries KeypadModifier and matches the keypad-only minus rule,
    // while the main minus matches no rule and is typed as text.
    const bool fromKeypad = event.modifiers() & Qt::KeypadModifier;
    for (const KeyRule& rule : keyTable_) {
        const bool same =
            rule.text != nullptr ? event.text() == rule.text : event.key() == rule.key;
        if (same && (fromKeypad || !rule.keypadOnly))
            return &rule;
    }
    return nullptr;
}

bool CashierWindow::eventFilter(QObject* watched, QEvent* event) {
    return RunGuardedFilter([&] {
        if (event->type() == QEvent::KeyPress) {
            return HandleKeyPress(static_cast<QKeyEvent*>(event), watched);
        }
        if (event->type() == QEvent::KeyRelease) {
            return HandleKeyRelease(static_cast<QKeyEvent*>(event), watched);
        }
        return QWidget::eventFilter(watched, event);
    });
}

// Keys that reach the window itself use the window as receiver; unconsumed ones go to the base
// handler.
void CashierWindow::keyPressEvent(QKeyEvent* event) {
    RunGuarded([&] {
        if (!HandleKeyPress(event, this))
            QWidget::keyPressEvent(event);
    });
}

void CashierWindow::keyReleaseEvent(QKeyEvent* event) {
    RunGuarded([&] {
        if (!HandleKeyRelease(event, this))
            QWidget::keyReleaseEvent(event);
    });
}

bool CashierWindow::HandleKeyPress(QKeyEvent* event, QObject* receiver) {
    // Recorded before matching, so unmatched presses are recorded too.
    keys_.Pressed(*event);
    if (payment_->isVisible())
        payment_->hide();
    const KeyRule* rule = FindKeyRule(*event);
    return rule != nullptr && rule->pressed && rule->pressed(receiver);
}

bool CashierWindow::HandleKeyRelease(QKeyEvent* event, QObject* receiver) {
    // A release that keys_.Released rejects passes on unhandled, whatever rule it would match.
    if (!keys_.Released(*event))
        return false;
    const KeyRule* rule = FindKeyRule(*event);
    return rule != nullptr && rule->letGo && rule->letGo(receiver);
}

// Up and Down move into the list from anywhere but the list itself.
bool CashierWindow::MoveIntoList(QObject* receiver) {
    // Returns false here so the list moves its own current item.
    if (lineList->hasFocus() || receiver == lineList)
        return false;
    // With an empty list the key still counts as consumed but only puts the focus back on the code
    // field.
    if (lineList->topLevelItemCount() > 0) {
        lineList->setFocus();
        lineList->setCurrentItem(lineList->topLevelItem(0));
    } else {
        codeField->setFocus();
    }
    return true;
}

bool CashierWindow::CommandMenuFromKey() {
    QRect frame = frameGeometry();
    // With a frame at (0,0) sized 1024×768 and totalDisplay 300 wide, the menu opens at (854,
    // 748).
    QPoint at(frame.left() + frame.width() - totalDisplay->width() + 130,
              frame.top() + frame.height() - 20);
    // exec blocks until an entry is chosen, which returns its action, or the menu is dismissed,
    // which returns null.
    QAction* chosen = commandMenu->exec(at);
    // Without a command the point typed is an ordinary character after all.
    return chosen != nullptr;
}

}  // namespace pos
