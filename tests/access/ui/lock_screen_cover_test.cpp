// What the lock screen covers: every screen whole, with the pointer hidden
// over all of it; on the one test screen here, and on two in a run of its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "access/ui/lock_screen.h"
#include "support/scripted_message_boxes.h"
#include "support/station_folder_fixture.h"
#include "support/temp_dir.h"

extern char** environ;

namespace pos {
namespace {

// Set for a run on screens of its own: how many screens it must find.
constexpr const char* kScreensExpected = "POS_TEST_SCREENS_EXPECTED";

TEST(LockScreenCover, CoversEveryScreenWholeWithThePointerHiddenAndThePictureOverTheTill) {
    const QByteArray expected = qgetenv(kScreensExpected);
    if (!expected.isEmpty()) {
        ASSERT_EQ(QGuiApplication::screens().size(), expected.toInt());
    }
    test::StationFolder folder;
    test::ScriptedMessageBoxes boxes;
    // The till is smaller than its screen and away from its corner, as a
    // window that leaves the panels free would be.
    QWidget cashier;
    cashier.setGeometry(60, 40, 640, 480);
    cashier.show();

    LockScreen lock(folder.Sales(), boxes, folder.Dir(), &cashier);
    lock.show();
    for (const QScreen* screen : QGuiApplication::screens()) {
        SCOPED_TRACE(screen->name().toStdString());
        EXPECT_TRUE(lock.frameGeometry().contains(screen->geometry()))
            << "the lock covers " << lock.frameGeometry().x() << "," << lock.frameGeometry().y()
            << " " << lock.frameGeometry().width() << "x" << lock.frameGeometry().height();
    }
    // The pointer is blank over every part of the cover, picture included.
    EXPECT_EQ(lock.cursor().shape(), Qt::BlankCursor);
    EXPECT_EQ(lock.pictureLabel->cursor().shape(), Qt::BlankCursor);
    // The picture is where the till was, at its size.
    EXPECT_EQ(lock.pictureLabel->mapToGlobal(QPoint(0, 0)), cashier.mapToGlobal(QPoint(0, 0)));
    EXPECT_EQ(lock.pictureLabel->size(), cashier.size());
    EXPECT_EQ(lock.Bitmap().size(), cashier.size());
}

// The same test in a station with two screens of different sizes side by side,
// which the offscreen platform gives only to a program started with them.
TEST(LockScreenCover, CoversBothScreensOfATwoScreenStation) {
    test::TempDir dir;
    const std::filesystem::path config = dir / "two_screens.json";
    std::ofstream(config) << R"({"screens": [
        {"name": "left", "x": 0, "y": 0, "width": 800, "height": 600},
        {"name": "right", "x": 800, "y": 0, "width": 1024, "height": 768}]})";
    const std::filesystem::path output = dir / "output.txt";

    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (entry.rfind("QT_QPA_PLATFORM=", 0) != 0 && entry.rfind(kScreensExpected, 0) != 0)
            env.push_back(entry);
    }
    env.push_back("QT_QPA_PLATFORM=offscreen:configfile=" + config.string());
    env.push_back(std::string(kScreensExpected) + "=2");
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter =
        "--gtest_filter=LockScreenCover."
        "CoversEveryScreenWholeWithThePointerHiddenAndThePictureOverTheTill";
    char* argv[] = {program.data(), filter.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(rc, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);

    std::stringstream text;
    text << std::ifstream(output).rdbuf();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text.str();
    EXPECT_NE(text.str().find("[  PASSED  ] 1 test"), std::string::npos) << text.str();
}

}  // namespace
}  // namespace pos
