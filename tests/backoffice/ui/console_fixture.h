#pragma once

// The administrator's console over a real station folder, shared by the tests
// of the console and of its settings page.

#include <gtest/gtest.h>

#include <QApplication>
#include <QRadioButton>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "backoffice/ui/console_window.h"
#include "backoffice/ui/keep_days_page.h"
#include "backoffice/ui/settings_page.h"
#include "common/gbk.h"
#include "data/ini_file.h"
#include "data/station_settings.h"
#include "platform/ui/station_application.h"
#include "support/scripted_message_boxes.h"
#include "support/station_folder_fixture.h"
#include "support/ui/modal_script.h"

namespace pos::test {

// Every field of the record, for comparing a whole record in one assertion.
inline std::string Describe(const StationSettings& s) {
    return s.PrintMode + "|" + s.PrinterWidth + "|" + s.ScaleLabelFormat + "|" + s.CompanyName +
           "|" + s.CompanyAddress + "|" + s.CompanyTel + "|" + (s.AutoCutPaper ? "cut" : "-") +
           "|" + (s.DrawerInUse ? "drawer" : "-") + "|" + (s.TenderMustCover ? "cover" : "-") +
           "|" + (s.DisplayInUse ? "display" : "-") + "|" + std::to_string(s.DisplayPort) + "|" +
           std::to_string(s.DisplayBaud);
}

class ConsoleTest : public ::testing::Test {
protected:
    ConsoleTest() {
        if (auto* app = qobject_cast<StationApplication*>(QCoreApplication::instance()))
            app->SetMessageBoxes(&boxes);
        settings = LoadStationSettings(Ini());
    }
    ~ConsoleTest() override {
        console.reset();
        if (auto* app = qobject_cast<StationApplication*>(QCoreApplication::instance()))
            app->SetMessageBoxes(nullptr);
    }

    IniFile Ini() const { return IniFile(FindSettingsFile(folder.Dir())); }
    std::string Read(setup_key::Key key) const { return ReadSetting(Ini(), key); }
    void Set(setup_key::Key key, const char* value) {
        IniFile ini = Ini();
        WriteSetting(ini, key, value);
    }
    // Replaces setup.ini with the text, stored in GBK as an installation does.
    void WriteSetupIni(const std::string& utf8) {
        std::ofstream(folder.File("setup.ini"), std::ios::binary) << ToGbk(utf8);
    }
    std::string SetupIniBytes() const { return test::ReadFileBytes(folder.File("setup.ini")); }

    ConsoleWindow& Console() {
        if (!console)
            console =
                std::make_unique<ConsoleWindow>(folder.Databases(), settings, folder.Dir(), boxes);
        return *console;
    }
    void Fill() { Console().FillConsoleFromSettings(Ini()); }
    QRadioButton* Radio(const char* name) { return Child<QRadioButton>(&Console(), name); }
    // The names of the checked buttons among those given.
    std::vector<std::string> Checked(const std::vector<const char*>& names) {
        std::vector<std::string> checked;
        for (const char* name : names) {
            if (Radio(name)->isChecked())
                checked.push_back(name);
        }
        return checked;
    }
    void Save() { Console().settingsPage->saveSettingsButton->click(); }
    const Box& LastBox() const { return boxes.Shown().back(); }

    test::StationFolder folder;
    test::ScriptedMessageBoxes boxes;
    StationSettings settings;
    std::unique_ptr<ConsoleWindow> console;
};

// Failures name the case rather than dumping its bytes.
template <typename Case>
void PrintCase(const Case& c, std::ostream* out) {
    *out << c.name;
}

}  // namespace pos::test
