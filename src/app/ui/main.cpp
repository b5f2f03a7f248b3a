// The station program: run in the station's folder, no arguments.
#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QScreen>

#include "app/startup_texts.h"
#include "app/ui/splash_window.h"
#include "app/ui/station.h"
#include "platform/ui/qt_message_boxes.h"
#include "platform/ui/station_application.h"
#include "sale/ui/cashier_window.h"

int main(int argc, char** argv) {
    pos::StationApplication app(argc, argv);
    // The application name, not the display name: Qt would append a display
    // name to every window caption.
    QCoreApplication::setApplicationName(pos::kApplicationTitle);
    QFont font = QApplication::font();
    font.setFamilies({"宋体", "SimSun", "WenQuanYi Zen Hei", "Noto Sans CJK SC"});
    QApplication::setFont(font);

    pos::QtMessageBoxes boxes;
    app.SetMessageBoxes(&boxes);

    pos::StationEnvironment environment;
    environment.boxes = &boxes;
    environment.workDir = QDir::currentPath().toStdString();
    environment.programDir = QCoreApplication::applicationDirPath().toStdString();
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
