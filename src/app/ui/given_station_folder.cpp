/*
 * Enters the station folder given on the command line. When the Qt platform is offscreen or
 * minimal, the failure reasons go to log-only boxes instead of the boxes passed in.
 */
#include "app/ui/given_station_folder.h"

#include <QGuiApplication>
#include <QString>

#include "app/station_folder_choice.h"
#include "platform/log_only_message_boxes.h"

namespace pos {
namespace {

bool ScreenIsUnwatched() {
    const QString platform = QGuiApplication::platformName();
    return platform == "offscreen" || platform == "minimal";
}

}  // namespace

bool EnterGivenStationFolder(const std::filesystem::path& dir, MessageBoxes& boxes) {
    if (ScreenIsUnwatched()) {
        // These boxes live only for this call.
        LogOnlyMessageBoxes logged;
        return EnterStationFolder(dir, logged);
    }
    return EnterStationFolder(dir, boxes);
}

}  // namespace pos
