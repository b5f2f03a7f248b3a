/*
 * Tests EnterGivenStationFolder under Qt's offscreen platform. When the folder holds no station,
 * the reason is written to stderr and no message box is shown. A station folder becomes the
 * current directory. The fixture asserts the platform before each test and restores the current
 * directory afterwards.
 */
#include "app/ui/given_station_folder.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include "app/station_folder_choice.h"
#include "support/scripted_message_boxes.h"
#include "support/station_folder_fixture.h"
#include "support/stderr_to_file.h"
#include "support/temp_dir.h"

namespace pos {
namespace {

namespace fs = std::filesystem;

class GivenStationFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests run on the offscreen platform, a screen nobody watches.
        ASSERT_EQ(QGuiApplication::platformName(), "offscreen");
    }
    void TearDown() override { fs::current_path(kept_); }

    // Initialised when the fixture is constructed, before SetUp and the test, so it holds the
    // directory in force before the test ran.
    fs::path kept_ = fs::current_path();
};

TEST_F(GivenStationFolder, WithoutAScreenTheReasonGoesToStderrAndNoBoxWaits) {
    test::TempDir tmp;
    const fs::path nothing = tmp / "nothing";
    test::ScriptedMessageBoxes boxes;
    std::string written;
    {
        // Stderr is sent to a file only inside this block. Written is read before the block ends
        // and the capture object is destroyed.
        test::StderrToFile capture(tmp / "stderr");
        EXPECT_FALSE(EnterGivenStationFolder(nothing, boxes));
        written = capture.Written();
    }
    EXPECT_TRUE(boxes.Shown().empty()) << "a box nobody can close";
    // The message contains the error caption, the folder and the no-station text. Then comes the
    // setup command with --printer, unquoted because this path has no blank.
    EXPECT_NE(written.find("错误: 在 " + nothing.string() + " 没有收银站文件夹"), std::string::npos)
        << written;
    EXPECT_NE(written.find("pos-setup " + nothing.string() + " --printer /dev/usb/lp0"),
              std::string::npos)
        << written;
    EXPECT_EQ(fs::current_path(), kept_);
    // The failed attempt does not create the folder it was given.
    EXPECT_FALSE(fs::exists(nothing));
}

TEST_F(GivenStationFolder, AStationFolderBecomesTheCurrentDirectory) {
    test::StationFolder folder;
    test::ScriptedMessageBoxes boxes;
    EXPECT_TRUE(EnterGivenStationFolder(folder.Dir(), boxes));
    // Compared with the canonical path, because current_path resolves symbolic links.
    EXPECT_EQ(fs::current_path(), fs::canonical(folder.Dir()));
    EXPECT_TRUE(boxes.Shown().empty());
}

}  // namespace
}  // namespace pos
