// The station program: runs in the station's folder, the current directory or
// the one given with --folder (pos-station --help).
#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QScreen>
#include <cstdlib>

#include "app/startup_texts.h"
#include "app/station_arguments.h"
#include "app/station_folder_choice.h"
#include "app/ui/given_station_folder.h"
#include "app/ui/splash_window.h"
#include "app/ui/station.h"
#include "platform/ui/qt_message_boxes.h"
#include "platform/ui/station_application.h"
#include "cashier/ui/cashier_window.h"

int main(int argc, char** argv) {
    // Help and a wrong command line need no display.
    const pos::StationArguments arguments = pos::ParseStationCommandLine(argc, argv);
    if (arguments.action != pos::StationArguments::Action::Run)
        return pos::ReportStationArguments(arguments);
    pos::StationApplication app(argc, argv);
    // The application name, not the display name: Qt would append a display
    // name to every window caption.
    QCoreApplication::setApplicationName(pos::kApplicationTitle);
    QFont font = QApplication::font();
    font.setFamilies({"宋体", "SimSun", "WenQuanYi Zen Hei", "Noto Sans CJK SC"});
    QApplication::setFont(font);

    pos::QtMessageBoxes boxes;
    app.SetMessageBoxes(&boxes);
    // A folder that holds no station ends the program before the splash and the lock.
    if (arguments.folder && !pos::EnterGivenStationFolder(*arguments.folder, boxes))
        return 1;

    pos::StationEnvironment environment;
    environment.boxes = &boxes;
    environment.workDir = QDir::currentPath().toStdString();
    environment.programDir = pos::ChooseSettingsFolder(
        QCoreApplication::applicationDirPath().toStdString(), environment.workDir);
    // One station a machine, as a shop has one till a machine; a second till
    // on the same machine (trying out a store) names a lock of its own.
    if (const char* lock = std::getenv("POS_INSTANCE_LOCK"); lock != nullptr && *lock != '\0')
        environment.instanceLockFile = lock;
    environment.terminate = [] { QCoreApplication::exit(1); };
    environment.showSplash = [] { pos::RunSplash(); };

    pos::Station station(environment);
    try {
        if (!station.StartUp())
            return station.ExitCode();
    } catch (const std::exception& e) {
        boxes.Error("错误", e.what());
        return 1;
    }
    // Full screen even where no window manager maximises it.
    pos::CashierWindow& window = *station.Window();
    window.setGeometry(window.screen()->availableGeometry());
    window.showMaximized();
    return app.exec();
}
