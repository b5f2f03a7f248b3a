#pragma once

#include <gtest/gtest.h>

#include <QWidget>
#include <memory>
#include <string>

#include "access/ui/lock_screen.h"
#include "data/ini_file.h"
#include "data/station_settings.h"
#include "support/scripted_message_boxes.h"
#include "support/station_folder_fixture.h"

namespace pos::test {

// The size of the stand-in cashier window, and so of the lock screen's picture.
constexpr int kLockWidth = 800;
constexpr int kLockHeight = 600;

// A lock screen over a stand-in cashier window, on a real station folder.
class LockScreenTest : public ::testing::Test {
protected:
    LockScreenTest() {
        cashier.resize(kLockWidth, kLockHeight);
        cashier.show();
    }

    void SetShopName(const std::string& name) {
        IniFile(FindSettingsFile(folder.Dir())).WriteString("Companyinfo", "Name", name);
    }
    std::unique_ptr<LockScreen> MakeLock() {
        return std::make_unique<LockScreen>(folder.Sales(), boxes, folder.Dir(), &cashier);
    }

    StationFolder folder;
    ScriptedMessageBoxes boxes;
    QWidget cashier;
};

}  // namespace pos::test
