#pragma once

#include <QString>
#include <QWidget>

namespace pos {

// The visible top-level window whose title is exactly title, raised and
// activated; nullptr when there is none.
QWidget* FindTopLevelWindowByTitle(const QString& title);

}  // namespace pos
