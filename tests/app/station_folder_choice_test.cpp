/*
 * Tests how the program settles on its folders. ChooseSettingsFolder returns the program's folder
 * when it holds a setup.ini file in any letter case, and the station folder otherwise.
 * HoldsStation accepts a directory containing either database file in any letter case.
 * NoStationFolderText builds the error with pos-setup commands quoted for a shell.
 * EnterStationFolder either makes the folder current or shows exactly one error box and stays put.
 * Tests that change the current directory restore it through CurrentDirectoryKept.
 */
#include "app/station_folder_choice.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/scripted_message_boxes.h"
#include "support/station_folder_fixture.h"
#include "support/temp_dir.h"

namespace pos {
namespace {

namespace fs = std::filesystem;

// Puts back the current directory the test found.
class CurrentDirectoryKept {
public:
    // Records the current directory at construction. The destructor restores it even when an
    // ASSERT returns from the test early, because locals are destroyed on return.
    CurrentDirectoryKept() : kept_(fs::current_path()) {}
    ~CurrentDirectoryKept() { fs::current_path(kept_); }

private:
    fs::path kept_;
};

// Writes a small settings text with CRLF line ends, so the file exists with content.
void Touch(const fs::path& path) {
    std::ofstream(path) << "[Companyinfo]\r\nName=x\r\n";
}

TEST(StationFolderChoice, SetupIniBesideTheProgramWinsOverTheStationFolders) {
    struct Case {
        const char* name;
        const char* besideProgram;  // nullptr: none there
        const char* inStation;
        bool programWins;
    };
    const Case cases[] = {
        {"only beside the program", "setup.ini", nullptr, true},
        {"only in the station folder", nullptr, "setup.ini", false},
        {"in both", "setup.ini", "setup.ini", true},
        {"beside the program in capitals", "SETUP.INI", "setup.ini", true},
        {"in the station folder in capitals", nullptr, "Setup.Ini", false},
        {"in neither: the station folder, where a write creates it", nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own temporary tree, so files from one case never influence the next.
        test::TempDir tmp;
        const fs::path program = tmp / "bin";
        const fs::path station = tmp / "station";
        fs::create_directories(program);
        fs::create_directories(station);
        if (c.besideProgram)
            Touch(program / c.besideProgram);
        if (c.inStation)
            Touch(station / c.inStation);
        EXPECT_EQ(ChooseSettingsFolder(program, station), c.programWins ? program : station);
    }
}

// A directory named setup.ini beside the program does not count, so the choice falls back to the
// station folder.
TEST(StationFolderChoice, AFolderNamedSetupIniBesideTheProgramIsNotASettingsFile) {
    test::TempDir tmp;
    fs::create_directories(tmp / "bin" / "setup.ini");
    fs::create_directories(tmp / "station");
    EXPECT_EQ(ChooseSettingsFolder(tmp / "bin", tmp / "station"), tmp / "station");
}

// The database names match in any letter case. A copy with another extension, or a folder holding
// only the settings file and the printer file, is not a station.
TEST(StationFolderChoice, AStationIsAFolderWithEitherDatabaseInAnyCase) {
    const struct {
        const char* name;
        std::vector<const char*> files;
        bool station;
    } cases[] = {
        {"sales database", {"LXdata.mdb"}, true},
        {"goods database", {"J3001997.mdb"}, true},
        {"sales database in capitals", {"LXDATA.MDB"}, true},
        {"goods database in small letters", {"j3001997.mdb"}, true},
        {"settings and printer only", {"setup.ini", "lpt1"}, false},
        {"a copy of the sales file only", {"LXdata.bak"}, false},
        {"empty", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir tmp;
        for (const char* file : c.files)
            std::ofstream(tmp / file) << "x";
        EXPECT_EQ(HoldsStation(tmp.Path()), c.station);
    }
    test::TempDir tmp;
    // A missing path is not a station, and neither is a file bearing the database name.
    EXPECT_FALSE(HoldsStation(tmp / "missing"));
    std::ofstream(tmp / "LXdata.mdb") << "x";
    EXPECT_FALSE(HoldsStation(tmp / "LXdata.mdb"));  // a file, not a folder
}

TEST(StationFolderChoice, TheNoStationTextSaysHowToCreateOne) {
    const std::string text = NoStationFolderText("/home/ming/station");
    // The text must name the folder and give the plain command ending at a line break, the variant
    // with --printer, and the final step.
    for (const char* part :
         {"/home/ming/station", "没有收银站文件夹", "pos-setup /home/ming/station\n",
          "pos-setup /home/ming/station --printer /dev/usb/lp0", "再启动"}) {
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    }
    // A folder with a blank is quoted so the command can be typed as shown.
    EXPECT_NE(NoStationFolderText("/home/ming/my till").find("pos-setup '/home/ming/my till'"),
              std::string::npos);
    // A single quote inside the folder is written as close quote, escaped quote, reopen quote, so
    // it's becomes 'it'\''s', as in POSIX shell quoting.
    EXPECT_NE(NoStationFolderText("/tmp/it's").find("pos-setup '/tmp/it'\\''s'"),
              std::string::npos);
}

TEST(StationFolderChoice, EnteringAStationFolderChangesTheCurrentDirectory) {
    CurrentDirectoryKept kept;
    test::StationFolder folder;
    test::ScriptedMessageBoxes boxes;
    ASSERT_TRUE(EnterStationFolder(folder.Dir(), boxes));
    // current_path reports the directory with symbolic links resolved, so it is compared with the
    // canonical form of the folder.
    EXPECT_EQ(fs::current_path(), fs::canonical(folder.Dir()));
    // Success shows no box.
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST(StationFolderChoice, AFolderWithoutAStationShowsOneErrorAndStaysWhereItWas) {
    CurrentDirectoryKept kept;
    test::TempDir tmp;
    // A folder holding only setup.ini is as much a failure as a missing one.
    std::ofstream(tmp / "setup.ini") << "x";
    const fs::path before = fs::current_path();
    for (const fs::path& dir : {tmp / "missing", tmp.Path()}) {
        SCOPED_TRACE(dir.string());
        test::ScriptedMessageBoxes boxes;
        EXPECT_FALSE(EnterStationFolder(dir, boxes));
        EXPECT_EQ(fs::current_path(), before);
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].caption, "错误");
        EXPECT_EQ(boxes.Shown()[0].icon, BoxIcon::Error);
        // The box text is exactly the text NoStationFolderText builds for the same folder.
        EXPECT_EQ(boxes.Shown()[0].text, NoStationFolderText(dir));
    }
}

}  // namespace
}  // namespace pos
