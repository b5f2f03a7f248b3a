#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace pos {

// Holds the keyboard and the pointer for one window, so that no other window
// on the display, ours or another program's, gets a key or a click. A window
// it opens (a login window, that window's message boxes and drop-down lists)
// borrows them while it is shown: the newest such window has them, and when it
// hides they go back to the one below, in the end to the owner.
//
// The owner holds them as Qt's grabber widget: every key and click is its own.
// A borrower holds them at the window system only, so that Qt still brings its
// keys to its focus widget and its clicks to the child under the pointer; a
// grabber widget would take them all itself and leave its fields dead.
class KeyboardAndPointerHold : public QObject {
public:
    explicit KeyboardAndPointerHold(QWidget* owner);
    ~KeyboardAndPointerHold() override;

    // Takes them for the owner, which must be shown, until GiveBack; taken
    // already, puts them back where they belong.
    void Take();
    void GiveBack();
    // Asks the window system again for whoever has them now: it refuses a
    // window it has not mapped yet, so the first asking can fail.
    void Renew();

    bool Taken() const { return taken_; }
    // Who has them now: the owner, a window it opened, or nobody.
    QWidget* Holder();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool OpenedByOwner(const QWidget* window) const;
    bool IsBorrower(const QObject* window) const;
    // The newest borrower still shown; forgets the ones gone or hidden.
    QWidget* NewestBorrower();
    // Puts the grabs where they belong now.
    void Place();

    QWidget* owner_;
    bool taken_ = false;
    std::vector<QPointer<QWidget>> borrowers_;  // oldest first
};

}  // namespace pos
