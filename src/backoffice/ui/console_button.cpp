/*
 * Makes a named console button with a UTF-8 caption, owned by `parent`, which is never
 * auto-default.
 */
#include "backoffice/ui/console_button.h"

#include <QPushButton>
#include <QString>

namespace pos {

QPushButton* NewConsoleButton(QWidget* parent, const char* name, const char* caption) {
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

}  // namespace pos
