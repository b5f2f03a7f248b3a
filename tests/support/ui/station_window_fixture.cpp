/*
 * Builds one station per test from a temp station folder, scripted message boxes, a private lock
 * directory and a clock fixed at the fixture's now. The constructor routes the application's
 * message boxes to the scripted ones, and the destructor destroys the station before unhooking
 * them, so no real box can appear in between. TheStation makes the station lazily from
 * Environment, so settings written first with SetSetting are already on disk when the station is
 * made. CashierLogsIn and Form then drive and reach it.
 */
#include "support/ui/station_window_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <stdexcept>

#include "access/ui/login_window.h"
#include "data/ini_file.h"
#include "data/query.h"
#include "platform/ui/station_application.h"

namespace pos::test {

StationWindowTest::StationWindowTest(bool demo) : folder(demo) {
    if (auto* app = qobject_cast<StationApplication*>(QCoreApplication::instance())) {
        app->SetMessageBoxes(&boxes);
    }
}

StationWindowTest::~StationWindowTest() {
    // The station goes first, so any box it raises while being destroyed still lands in the
    // scripted boxes.
    station.reset();
    if (auto* app = qobject_cast<StationApplication*>(QCoreApplication::instance())) {
        app->SetMessageBoxes(nullptr);
    }
}

StationEnvironment StationWindowTest::Environment() {
    StationEnvironment env;
    env.boxes = &boxes;
    env.workDir = folder.Dir();
    env.programDir = folder.Dir();
    env.instanceLockFile = lockDir / "LXPosFF.lock";
    // Captures this rather than the value, so the station reads the fixture's now at each call and
    // a test may move the clock after start-up.
    env.now = [this] { return now; };
    // Ports count from 1 while the device names count from 0: port 1 maps to lockDir/ttyS0 and
    // port 2 to lockDir/ttyS1.
    env.displayDevice = [this](int port) { return lockDir / ("ttyS" + std::to_string(port - 1)); };
    return env;
}

Station& StationWindowTest::TheStation() {
    if (!station)
        station = std::make_unique<Station>(Environment());
    return *station;
}

CashierWindow& StationWindowTest::Form() {
    CashierWindow* window = TheStation().Window();
    if (window == nullptr)
        throw std::logic_error("no cashier window: the start-up ended before the ticket number");
    return *window;
}

void StationWindowTest::SetSetting(const char* section, const char* key, const char* value) {
    IniFile(FindSettingsFile(folder.Dir())).WriteString(section, key, value);
}

std::vector<std::string> StationWindowTest::BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : boxes.Shown())
        texts.push_back(box.text);
    return texts;
}

bool StationWindowTest::CashierLogsIn() {
    ModalScript script;
    // The login step is set up before StartUp is called, so it is already in place when start-up
    // raises a LoginWindow.
    script.Then("LoginWindow", LogIn("收银员", "1111"));
    return TheStation().StartUp();
}

int StationWindowTest::Count(const std::string& table) {
    data::Query q(folder.Sales());
    q.SetSql("select * from " + table);
    q.Open();
    return q.RecordCount();
}

ModalScript::Action LogIn(const QString& role, const QString& password) {
    return [role, password](QWidget* w) {
        auto* login = static_cast<LoginWindow*>(w);
        // Selecting the role text already in the box first makes the typed role replace it instead
        // of being appended to it.
        login->roleBox->lineEdit()->selectAll();
        TypeText(login->roleBox->lineEdit(), role);
        TypeAndEnter(login->passwordField, password);
    };
}

}  // namespace pos::test
