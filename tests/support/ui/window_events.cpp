#include "support/ui/window_events.h"

#include <QTest>
#include <QWindow>

namespace pos::test {

void TypeIntoWindow(QWidget* window, const char* text) {
    for (const char* c = text; *c != '\0'; ++c)
        QTest::keyClick(window->windowHandle(), *c);
}

void PressIntoWindow(QWidget* window, Qt::Key key) {
    QTest::keyClick(window->windowHandle(), key);
}

void ClickIntoWindow(QWidget* target) {
    // A double click sent straight to a widget leaves QTest counting its
    // button as still held; Qt would then drop this click's release.
    QTestPrivate::qtestMouseButtons = Qt::NoButton;
    QWindow* window = target->window()->windowHandle();
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                      window->mapFromGlobal(target->mapToGlobal(target->rect().center())));
}

}  // namespace pos::test
