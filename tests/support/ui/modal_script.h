#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace pos::test {

// Drives modal windows and pop-up menus from inside their event loops: each
// step waits until one with the given objectName is active, then acts on it. Steps run
// in order, one per poll; a step whose window never comes fails the test and
// closes whatever modal window is open, so nothing hangs.
class ModalScript {
public:
    using Action = std::function<void(QWidget*)>;

    ModalScript();
    ~ModalScript();

    ModalScript& Then(const QString& objectName, Action action);
    // The same, once `ready` says the window is done with what it does by
    // itself on opening (a window that reads a file first, say).
    ModalScript& ThenWhenReady(const QString& objectName, std::function<bool(QWidget*)> ready,
                               Action action);
    // Steps not yet run when the script is destroyed are reported as failures.
    std::size_t Remaining() const { return steps_.size(); }
    // The object names of the modal windows that were acted on, in order.
    const std::vector<std::string>& Seen() const { return seen_; }

private:
    void Poll();

    struct Step {
        QString objectName;
        Action action;
        std::function<bool(QWidget*)> ready;
    };
    std::deque<Step> steps_;
    std::vector<std::string> seen_;
    QTimer timer_;
    int idlePolls_ = 0;
};

// Types text into a widget key by key; Chinese characters as text-only key events.
void TypeText(QWidget* widget, const QString& text);
// Types text into a widget and presses Enter, as a scanner or a cashier would.
void TypeAndEnter(QWidget* widget, const QString& text);

// The child with that objectName, failing the test when there is none.
template <typename T>
T* Child(QWidget* parent, const char* objectName);

}  // namespace pos::test

#include "support/ui/modal_script_impl.h"
