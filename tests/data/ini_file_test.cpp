/*
 * Tests `IniFile`, a reader and writer of settings files in the section-and-key format, and
 * `FindSettingsFile`, which locates such a file in a folder. Files are written byte for byte into
 * temporary folders and read back raw, so every check sees exactly what lies on disk. Reading must
 * put up with hand-edited GBK or UTF-8 files. A write must change only the bytes of one value,
 * keep the file's encoding and line ends, leave no temporary file, and on failure throw
 * `IniWriteError` with the file untouched. Entries are counted in each folder to catch files left
 * behind.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/gbk.h"
#include "data/ini_file.h"
#include "support/message_text.h"
#include "support/temp_dir.h"

namespace pos {
namespace {

namespace fs = std::filesystem;

// A failing `ASSERT` here leaves only this helper; the calling test then goes on with what was
// written.
void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.good()) << path;
}

// Reads the whole file raw, so line ends, a byte-order mark and GBK bytes are compared as they
// are.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Counts directories as well as files; a leftover temporary file would raise the expected count.
std::size_t EntriesIn(const fs::path& dir) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), {}));
}

// A hand-edited GBK file with CRLF lines: garbage, a key before any section,
// blanks around names and values, duplicates and a section that appears twice.
std::string MessyGbkFile() {
    // Covered in one file: lines without `=`, a key before any section, blanks and tabs around
    // names, duplicate keys, an empty value, a section name padded with blanks inside its
    // brackets, a second `[PrinterSetup]`, and a value holding `=`.
    return ToGbk(
        "garbage line without an equals sign\r\n"
        "Orphan=before any section\r\n"
        "[PrinterSetup]\r\n"
        "  AutoCutPaper \t=  是  \r\n"
        "printstyle=即时打印\r\n"
        "AutoCutPaper=否\r\n"
        "just garbage\r\n"
        "Empty=\r\n"
        "\r\n"
        "[ companyinfo ]\r\n"
        "Name=恒远超市\r\n"
        "[PrinterSetup]\r\n"
        "PrinterStyle=32\r\n"
        "Formula=a=b\r\n");
}

struct ReadCase {
    const char* section;
    const char* key;
    const char* expected;
};

TEST(IniFile, ReadsValuesByNameWhateverTheCaseAndBlanks) {
    test::TempDir dir;
    WriteBytes(dir / "setup.ini", MessyGbkFile());
    IniFile ini(dir / "setup.ini");
    // Sections and keys are matched whatever their case; a missing section, a missing key, a key
    // before any section and a line without `=` all read as empty.
    const ReadCase cases[] = {
        {"printersetup", "autocutpaper", "是"},  // first of two wins, blanks trimmed
        {"PRINTERSETUP", "PrintStyle", "即时打印"},
        {"Companyinfo", "Name", "恒远超市"},
        {"PrinterSetup", "PrinterStyle", "32"},  // from the second [PrinterSetup]
        {"PrinterSetup", "Formula", "a=b"},      // only the first '=' separates
        {"PrinterSetup", "Empty", ""},
        {"PrinterSetup", "Orphan", ""},
        {"PrinterSetup", "just garbage", ""},
        {"Missing", "Name", ""},
        {"Companyinfo", "Address", ""},
    };
    for (const ReadCase& c : cases) {
        EXPECT_EQ(ini.ReadString(c.section, c.key), c.expected) << c.section << "/" << c.key;
    }
}

TEST(IniFile, AbsentFileReadsAsEmpty) {
    test::TempDir dir;
    EXPECT_EQ(IniFile(dir / "setup.ini").ReadString("Companyinfo", "Name"), "");
    // Reading a file that is not there must not create it.
    EXPECT_EQ(EntriesIn(dir.Path()), 0u);
}

TEST(IniFile, ReadsAFileSavedAsUtf8) {
    test::TempDir dir;
    // The same text is written both without a byte-order mark and with one, and must read alike
    // either way.
    for (std::string prefix : {"", "\xEF\xBB\xBF"}) {  // with and without a byte-order mark
        WriteBytes(dir / "setup.ini",
                   prefix + "[style]\ncodestyle=重量\n[Companyinfo]\nName=超市\n");
        IniFile ini(dir / "setup.ini");
        EXPECT_EQ(ini.ReadString("style", "codestyle"), "重量") << prefix.size();
        EXPECT_EQ(ini.ReadString("Companyinfo", "Name"), "超市");
    }
}

TEST(IniFile, AWriteChangesOnlyThatValue) {
    test::TempDir dir;
    const std::string before = MessyGbkFile();
    WriteBytes(dir / "setup.ini", before);
    IniFile ini(dir / "setup.ini");

    // The section and key are given in another case than in the file; the first `printstyle` line
    // must still be found and changed.
    ini.WriteString("printersetup", "PRINTSTYLE", "结算打印");

    std::string expected = before;
    const std::string old = ToGbk("即时打印");
    // The expected bytes are the original ones with only the GBK value replaced, so CRLF line
    // ends, garbage lines and line order must all survive the write.
    expected.replace(expected.find(old), old.size(), ToGbk("结算打印"));
    EXPECT_EQ(ReadBytes(dir / "setup.ini"), expected);
    // Another reader, as another program would be, sees it at once.
    EXPECT_EQ(IniFile(dir / "setup.ini").ReadString("PrinterSetup", "printstyle"), "结算打印");
    // Exactly one entry means the replacement left nothing behind beside `setup.ini`.
    EXPECT_EQ(EntriesIn(dir.Path()), 1u) << "temporary file left behind";
}

TEST(IniFile, ReplacesTheFirstOfDuplicateKeysWhichIsTheOneRead) {
    test::TempDir dir;
    WriteBytes(dir / "setup.ini", MessyGbkFile());
    IniFile ini(dir / "setup.ini");
    // Writing the value the second duplicate already holds, then switching back, shows that the
    // first duplicate, the one a read returns, is the line being changed.
    ini.WriteString("PrinterSetup", "AutoCutPaper", "否");
    EXPECT_EQ(ini.ReadString("PrinterSetup", "AutoCutPaper"), "否");
    ini.WriteString("PrinterSetup", "AutoCutPaper", "是");
    EXPECT_EQ(ini.ReadString("PrinterSetup", "AutoCutPaper"), "是");
}

struct WriteCase {
    const char* name;
    // The sentinel marks a case with no file before the write.
    std::string before;  // "<absent>": no file at all
    const char* section;
    const char* key;
    const char* value;
    std::string after;
};

TEST(IniFile, CreatesFileSectionAndKeyAsNeeded) {
    const std::string absent = "<absent>";
    // A new file is GBK with LF line ends; a new key goes straight after the section's last key,
    // before a blank line; a missing final line break is added before the appended line; a missing
    // section is appended at the end; an empty value keeps the blanks on either side of it; ASCII
    // text counts as GBK, while a UTF-8 file stays UTF-8.
    const WriteCase cases[] = {
        {"new file is GBK", absent, "style", "codestyle", "总价",
         "[style]\ncodestyle=" + ToGbk("总价") + "\n"},
        {"new key goes after the section's last line, blank line kept",
         "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n", "a", "z", "3",
         "[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n"},
        {"last line without a line break", "[A]\nx=1", "A", "z", "3", "[A]\nx=1\nz=3\n"},
        {"new section at the end", "[A]\nx=1", "B", "y", "2", "[A]\nx=1\n[B]\ny=2\n"},
        {"empty value filled", "[A]\nx=\n", "A", "x", "5", "[A]\nx=5\n"},
        {"value emptied, blanks around kept", "[A]\nx = 1  \n", "A", "x", "", "[A]\nx =   \n"},
        {"ASCII file takes GBK", "[A]\nx=1\n", "A", "x", "总价", "[A]\nx=" + ToGbk("总价") + "\n"},
        {"GBK file stays GBK", "[A]\nn=" + ToGbk("超市") + "\n", "A", "n", "百货",
         "[A]\nn=" + ToGbk("百货") + "\n"},
        {"UTF-8 file stays UTF-8", "[A]\nn=超市\n", "A", "m", "总价", "[A]\nn=超市\nm=总价\n"},
    };
    for (const WriteCase& c : cases) {
        // Each case gets a fresh folder, so one case's file cannot affect the next.
        test::TempDir dir;
        if (c.before != absent) {
            WriteBytes(dir / "setup.ini", c.before);
        }
        IniFile ini(dir / "setup.ini");
        ini.WriteString(c.section, c.key, c.value);
        EXPECT_EQ(ReadBytes(dir / "setup.ini"), c.after) << c.name;
        // The same object must return the value it has just written.
        EXPECT_EQ(ini.ReadString(c.section, c.key), c.value) << c.name;
    }
}

TEST(IniFile, VeryLongValuesAndLinesWork) {
    test::TempDir dir;
    const std::string longValue(100 * 1024, 'x');
    // 20000 repeats of a two-character word give 40000 characters, 80000 bytes once in GBK.
    const std::string longChinese = [] {
        std::string s;
        for (int i = 0; i < 20000; ++i)
            s += "超市";
        return s;
    }();
    WriteBytes(dir / "setup.ini",
               std::string(150 * 1024, '#') + "\n[Companyinfo]\nName=" + ToGbk(longChinese) + "\n");
    IniFile ini(dir / "setup.ini");
    EXPECT_EQ(ini.ReadString("Companyinfo", "Name"), longChinese);
    ini.WriteString("Companyinfo", "Address", longValue);
    EXPECT_EQ(IniFile(dir / "setup.ini").ReadString("Companyinfo", "Address"), longValue);
    // Appending a key to the section must leave the long value before it intact.
    EXPECT_EQ(ini.ReadString("Companyinfo", "Name"), longChinese);
}

TEST(IniFile, AFailedWriteThrowsAndLeavesTheFileAsItWas) {
    test::TempDir dir;
    WriteBytes(dir / "plain", "not a directory");
    fs::create_directory(dir / "setup.ini");
    WriteBytes(dir / "good.ini", "[A]\nx=1\n");
    struct Case {
        const char* name;
        fs::path path;
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"parent is a file", dir / "plain" / "setup.ini", "A", "x", "2"},
        {"missing directory", dir / "missing" / "setup.ini", "A", "x", "2"},
        {"directory that takes no files", "/proc/setup.ini", "A", "x", "2"},
        {"the path is a directory", dir / "setup.ini", "A", "x", "2"},
        {"value with a line break", dir / "good.ini", "A", "x", "2\n[B]"},
        {"key with an equals sign", dir / "good.ini", "A", "x=y", "2"},
        {"section with a bracket", dir / "good.ini", "A]", "x", "2"},
        {"empty key", dir / "good.ini", "A", "", "2"},
    };
    for (const Case& c : cases) {
        IniFile ini(c.path);
        EXPECT_THROW(ini.WriteString(c.section, c.key, c.value), IniWriteError) << c.name;
    }
    EXPECT_EQ(ReadBytes(dir / "good.ini"), "[A]\nx=1\n");
    EXPECT_EQ(ReadBytes(dir / "plain"), "not a directory");
    // Three entries are `plain`, the `setup.ini` directory and `good.ini`; a fourth would be a
    // temporary file that was not removed.
    EXPECT_EQ(EntriesIn(dir.Path()), 3u) << "temporary file left behind";
}

// The administrator reads which file and what to do; the failed step and the
// system's words are the detail line.
TEST(IniFile, AFailedWriteSaysWhichFileAndWhatToDo) {
    test::TempDir dir;
    fs::create_directory(dir / "setup.ini");
    const struct {
        const char* name;
        fs::path path;
        const char* says;
        int error;
    } cases[] = {
        {"missing directory", dir / "missing" / "setup.ini", "不存在", ENOENT},
        {"the path is a directory", dir / "setup.ini", "文件夹", EISDIR},
    };
    for (const auto& c : cases) {
        try {
            IniFile(c.path).WriteString("A", "x", "2");
            ADD_FAILURE() << c.name << ": written";
        } catch (const IniWriteError& e) {
            const test::MessageParts text = test::SplitMessage(e.what());
            // The main text starts with the save-failure phrase, the path and a full-width colon,
            // then explains the cause in words of its own; the system's `strerror` text is kept
            // out of it.
            EXPECT_EQ(text.main.rfind("无法保存设置文件 " + c.path.string() + "：", 0), 0u)
                << text.main;
            EXPECT_NE(text.main.find(c.says), std::string::npos) << text.main;
            EXPECT_NE(text.main.find("然后再试"), std::string::npos) << text.main;
            EXPECT_EQ(text.main.find(std::strerror(c.error)), std::string::npos) << text.main;
            // The detail line must end with a full-width colon and the `strerror` text, after a
            // description of the failed step.
            const std::string systemWords = std::string("：") + std::strerror(c.error);
            EXPECT_TRUE(text.detail.size() > systemWords.size() &&
                        text.detail.compare(text.detail.size() - systemWords.size(),
                                            systemWords.size(), systemWords) == 0)
                << c.name << ": " << text.detail;
        }
    }
}

TEST(IniFile, WritesThroughALinkAndKeepsPermissions) {
    test::TempDir dir;
    fs::create_directory(dir / "real");
    WriteBytes(dir / "real" / "setup.ini", "[A]\nx=1\n");
    ASSERT_EQ(::chmod((dir / "real" / "setup.ini").c_str(), 0640), 0);
    fs::create_symlink(dir / "real" / "setup.ini", dir / "setup.ini");

    // The write goes through the symbolic link: the link must remain a link, and the real file
    // gets the new contents.
    IniFile(dir / "setup.ini").WriteString("A", "x", "2");

    EXPECT_TRUE(fs::is_symlink(dir / "setup.ini"));
    EXPECT_EQ(ReadBytes(dir / "real" / "setup.ini"), "[A]\nx=2\n");
    struct stat info {};
    ASSERT_EQ(::stat((dir / "real" / "setup.ini").c_str(), &info), 0);
    // Mode 0640 must survive, so a replacement file must take on the original file's permission
    // bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST(FindSettingsFile, MatchesTheNameInAnyCase) {
    test::TempDir dir;
    // With no file present, the lower-case name in that folder is returned as the place to create
    // one.
    EXPECT_EQ(FindSettingsFile(dir.Path()), dir / "setup.ini");
    WriteBytes(dir / "Setup.Ini", "");
    EXPECT_EQ(FindSettingsFile(dir.Path()), dir / "Setup.Ini");
    WriteBytes(dir / "setup.ini", "");
    // When names differing only in case both exist, the exact lower-case `setup.ini` is chosen.
    EXPECT_EQ(FindSettingsFile(dir.Path()), dir / "setup.ini");
    // A missing folder is not an error: the default path inside it is returned.
    EXPECT_EQ(FindSettingsFile(dir / "missing"), dir / "missing" / "setup.ini");
}

}  // namespace
}  // namespace pos
