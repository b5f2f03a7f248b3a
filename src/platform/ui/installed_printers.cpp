/*
 * Copies Qt's list of available printer names into standard strings, keeping Qt's order; the
 * result is empty when none are installed.
 */
#include "platform/ui/installed_printers.h"

#include <QPrinterInfo>
#include <QStringList>

namespace pos {

std::vector<std::string> InstalledPrinterNames() {
    std::vector<std::string> names;
    const QStringList available = QPrinterInfo::availablePrinterNames();
    names.reserve(static_cast<std::size_t>(available.size()));
    for (const QString& name : available) {
        names.push_back(name.toStdString());
    }
    return names;
}

}  // namespace pos
