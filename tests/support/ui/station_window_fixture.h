#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/station.h"
#include "platform/station_environment.h"
#include "cashier/ui/cashier_window.h"
#include "support/scripted_message_boxes.h"
#include "support/station_folder_fixture.h"
#include "support/ui/modal_script.h"

namespace pos::test {

// A station folder, scripted boxes, its own instance lock and a fixed clock,
// and the station made from them, with its cashier window.
class StationWindowTest : public ::testing::Test {
protected:
    // Errors escaping a handler reach the standard error box, here the scripted one.
    explicit StationWindowTest(bool demo = false);
    ~StationWindowTest() override;

    StationEnvironment Environment();
    Station& TheStation();
    // The station's cashier window; there once the start-up loaded the ticket number.
    CashierWindow& Form();
    void SetSetting(const char* section, const char* key, const char* value);
    std::vector<std::string> BoxTexts() const;
    // Start-up with a cashier login by typing the default password.
    bool CashierLogsIn();
    int Count(const std::string& table);

    StationFolder folder;
    ScriptedMessageBoxes boxes;
    TempDir lockDir;
    DateTime now = DateTime::FromCivil(2026, 3, 31, 10, 0, 0);
    std::unique_ptr<Station> station;
};

// A modal step that logs in as the role with the password, by typing.
ModalScript::Action LogIn(const QString& role, const QString& password);

}  // namespace pos::test
