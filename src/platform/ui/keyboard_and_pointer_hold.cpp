/*
 * Moves the keyboard and pointer grabs between the owner window and the newest visible window it
 * opened, driven by an application-wide event filter. Take installs the filter and calls Place.
 * The filter adds windows opened by the owner to borrowers_ when they show, and calls Place again
 * when a borrower hides or the holder's window is exposed. Place drops gone or hidden borrowers,
 * then grabs through Qt for the owner and at the window system only for a borrower. GiveBack
 * removes the filter and releases every grab.
 */
#include "platform/ui/keyboard_and_pointer_hold.h"

#include <QApplication>
#include <QEvent>
#include <QWindow>
#include <algorithm>

namespace pos {
namespace {

// Whether the window system granted both.
bool GrabAtWindowSystem(QWidget* window, bool grab) {
    QWindow* handle = window->windowHandle();
    if (handle == nullptr)
        return false;
    // Both results are stored before combining them, so the pointer call always runs even when the
    // keyboard is refused; a release therefore reaches both.
    const bool keyboard = handle->setKeyboardGrabEnabled(grab);
    const bool pointer = handle->setMouseGrabEnabled(grab);
    return keyboard && pointer;
}

}  // namespace

KeyboardAndPointerHold::KeyboardAndPointerHold(QWidget* owner) : owner_(owner) {}

KeyboardAndPointerHold::~KeyboardAndPointerHold() {
    GiveBack();
}

void KeyboardAndPointerHold::Take() {
    // Only the first Take installs the filter; every Take places the grabs again.
    if (!taken_) {
        taken_ = true;
        qApp->installEventFilter(this);
    }
    Place();
}

void KeyboardAndPointerHold::GiveBack() {
    if (!taken_)
        return;
    taken_ = false;
    qApp->removeEventFilter(this);
    owner_->releaseKeyboard();
    owner_->releaseMouse();
    // A window system grab outlives Qt's grabber widget; let go of those too.
    for (const QPointer<QWidget>& borrower : borrowers_) {
        // A QPointer turns null when its window is destroyed, so destroyed borrowers are skipped.
        if (borrower)
            GrabAtWindowSystem(borrower, false);
    }
    borrowers_.clear();
    GrabAtWindowSystem(owner_, false);
}

void KeyboardAndPointerHold::Renew() {
    Place();
}

QWidget* KeyboardAndPointerHold::Holder() {
    if (!taken_)
        return nullptr;
    QWidget* borrower = NewestBorrower();
    return borrower != nullptr ? borrower : owner_;
}

bool KeyboardAndPointerHold::OpenedByOwner(const QWidget* window) const {
    // A tooltip is parented to the widget under the pointer, but takes no input.
    if (window->windowType() == Qt::ToolTip)
        return false;
    // Walks the whole parent chain, so a message box of a login window the owner opened also
    // counts as opened by the owner.
    for (const QWidget* p = window->parentWidget(); p != nullptr; p = p->parentWidget()) {
        if (p == owner_)
            return true;
    }
    return false;
}

bool KeyboardAndPointerHold::IsBorrower(const QObject* window) const {
    return std::any_of(borrowers_.begin(), borrowers_.end(),
                       [window](const QPointer<QWidget>& w) { return w.data() == window; });
}

QWidget* KeyboardAndPointerHold::NewestBorrower() {
    // Pruning first means a borrower that hid or was destroyed hands the grabs to the one below
    // it, or to the owner.
    std::erase_if(borrowers_, [](const QPointer<QWidget>& w) { return !w || !w->isVisible(); });
    return borrowers_.empty() ? nullptr : borrowers_.back().data();
}

void KeyboardAndPointerHold::Place() {
    if (!taken_)
        return;
    if (QWidget* borrower = NewestBorrower()) {
        owner_->releaseKeyboard();
        owner_->releaseMouse();
        // Until the borrower's window is mapped and can take them, the
        // owner's keeps them at the window system.
        if (!GrabAtWindowSystem(borrower, true))
            GrabAtWindowSystem(owner_, true);
        return;
    }
    if (QWidget::keyboardGrabber() != owner_)
        owner_->grabKeyboard();
    if (QWidget::mouseGrabber() != owner_)
        owner_->grabMouse();
    // Asked again without letting go first: no key slips out in between.
    GrabAtWindowSystem(owner_, true);
}

bool KeyboardAndPointerHold::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Show: {
            auto* window = qobject_cast<QWidget*>(watched);
            if (window != nullptr && window->isWindow() && OpenedByOwner(window) &&
                !IsBorrower(window)) {
                borrowers_.emplace_back(window);
                Place();
            }
            break;
        }
        case QEvent::Hide:
            if (IsBorrower(watched))
                Place();
            break;
        // An Expose of the holder's own window means it is mapped now, so a window-system grab
        // refused earlier can succeed on this attempt.
        case QEvent::Expose: {
            auto* window = qobject_cast<QWindow*>(watched);
            QWidget* holder = Holder();
            if (window != nullptr && window->isExposed() && holder != nullptr &&
                holder->windowHandle() == window)
                Place();
            break;
        }
        default:
            break;
    }
    // Always false: the filter only watches, and every event still reaches its receiver.
    return false;
}

}  // namespace pos
