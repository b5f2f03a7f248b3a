#pragma once

class QPushButton;
class QWidget;

namespace pos {

// A button of the console or one of its pages. Enter in a field of the
// console must not press it, so it is never an auto-default button.
QPushButton* NewConsoleButton(QWidget* parent, const char* name, const char* caption);

}  // namespace pos
