/*
 * Scans Qt's top-level widgets in list order and brings to the front the first visible one whose
 * title matches exactly; hidden ones are skipped.
 */
#include "platform/ui/window_lookup.h"

#include <QApplication>

namespace pos {

QWidget* FindTopLevelWindowByTitle(const QString& title) {
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (window->isVisible() && window->windowTitle() == title) {
            window->raise();
            window->activateWindow();
            return window;
        }
    }
    return nullptr;
}

}  // namespace pos
