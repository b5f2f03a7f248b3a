#include "support/ui/modal_script.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

namespace pos::test {
namespace {

constexpr int kPollMs = 5;
constexpr int kGiveUpPolls = 1000;  // five seconds without the expected window

}  // namespace

ModalScript::ModalScript() {
    timer_.setInterval(kPollMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start();
}

ModalScript::~ModalScript() {
    timer_.stop();
    for (const auto& step : steps_) {
        ADD_FAILURE() << "modal window " << step.objectName.toStdString() << " never came";
    }
}

ModalScript& ModalScript::Then(const QString& objectName, Action action) {
    steps_.push_back({objectName, std::move(action), nullptr});
    return *this;
}

ModalScript& ModalScript::ThenWhenReady(const QString& objectName,
                                        std::function<bool(QWidget*)> ready, Action action) {
    steps_.push_back({objectName, std::move(action), std::move(ready)});
    return *this;
}

void ModalScript::Poll() {
    // A pop-up menu is on top of any modal window that opened it.
    QWidget* modal = QApplication::activePopupWidget();
    if (modal == nullptr)
        modal = QApplication::activeModalWidget();
    if (modal == nullptr) {
        idlePolls_ = 0;
        return;
    }
    const bool waiting = !steps_.empty() && modal->objectName() == steps_.front().objectName &&
                         steps_.front().ready && !steps_.front().ready(modal);
    if (steps_.empty() || modal->objectName() != steps_.front().objectName || waiting) {
        if (++idlePolls_ > kGiveUpPolls) {
            ADD_FAILURE() << "modal window " << modal->objectName().toStdString()
                          << " stays open; expected "
                          << (steps_.empty() ? std::string("none")
                                             : steps_.front().objectName.toStdString());
            steps_.clear();
            idlePolls_ = 0;
            // Past any question the window asks: the test has failed already.
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->QDialog::done(0);
        }
        return;
    }
    idlePolls_ = 0;
    Step step = std::move(steps_.front());
    steps_.pop_front();
    seen_.push_back(step.objectName.toStdString());
    // Acted on from a fresh event, so a window the action opens can be
    // scripted too: this poll's timer does not fire while its handler runs.
    QPointer<QWidget> target(modal);
    QTimer::singleShot(0, [target, action = std::move(step.action)] {
        if (target)
            action(target);
    });
}

void TypeText(QWidget* widget, const QString& text) {
    for (QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(widget, c.toLatin1());
        } else {
            // Chinese arrives as text without a key of its own, as from an input method.
            QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
        }
    }
}

void TypeAndEnter(QWidget* widget, const QString& text) {
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        edit->clear();
    TypeText(widget, text);
    QTest::keyClick(widget, Qt::Key_Return);
}

}  // namespace pos::test
