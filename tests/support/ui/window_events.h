#pragma once

#include <QWidget>

namespace pos::test {

// Keys and clicks as the window system hands them over, not sent straight to
// a widget: Qt gives them to the widget that grabbed them if one did, else to
// the window's focus widget or the child under the pointer, and never to a
// window a modal one blocks.
void TypeIntoWindow(QWidget* window, const char* text);
void PressIntoWindow(QWidget* window, Qt::Key key);
// A left click on the middle of target, delivered to its window.
void ClickIntoWindow(QWidget* target);

}  // namespace pos::test
