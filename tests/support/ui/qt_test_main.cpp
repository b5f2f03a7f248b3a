#include <gtest/gtest.h>

#include <QByteArray>

#include "platform/ui/station_application.h"

// Window tests need one application object for the whole run; offscreen unless
// the caller chose a platform.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    }
    ::testing::InitGoogleTest(&argc, argv);
    pos::StationApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
