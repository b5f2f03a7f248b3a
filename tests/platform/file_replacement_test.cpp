/*
 * Checks FileReplacement, which writes a file by replacing it whole. The constructor creates a
 * temporary in the target's folder and sets its mode and owner before any content is written.
 * Write fills the temporary, and Commit puts it in the target's place. A failure throws
 * FileReplacementError carrying the step and the errno. A writer dropped before Commit removes its
 * temporary. The fault table runs the same steps under a full disk or as an ordinary user and
 * requires that the target holds either the old content or the whole new content, with nothing
 * left beside it. WriteWholeFile wraps the same steps and returns a message instead, empty on
 * success.
 */
#include "platform/file_replacement.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <string>

#include "platform/whole_file.h"
#include "support/full_disk.h"
#include "support/ordinary_user.h"
#include "support/station_folder_fixture.h"
#include "support/temp_dir.h"

namespace pos {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

constexpr uid_t kNobody = 65534;

// Only the entries directly in dir, by file name, without descending into folders.
std::set<std::string> Names(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// What one replacement came to: nothing when it was done.
struct Failure {
    ReplacementStep step;
    int error;
    bool operator==(const Failure&) const = default;
};

// Runs the three steps in their required order. It turns only FileReplacementError into a Failure,
// so any other exception still propagates.
std::optional<Failure> Replace(const fs::path& target, const std::string& content,
                               const NewFileRights& rights = {}) {
    try {
        FileReplacement replacement(target, rights);
        replacement.Write(content);
        replacement.Commit();
        return std::nullopt;
    } catch (const FileReplacementError& e) {
        return Failure{e.Step(), e.code().value()};
    }
}

// For a child process's exit code: 0 when done, else 1 + the step and 100 more
// when the error was not `expected`.
int Code(const std::optional<Failure>& outcome, int expected) {
    if (!outcome)
        return 0;
    // For example, a step whose value is 2 gives 3 when the errno matches and 103 when it does
    // not. A parent that builds the same code from its expected Failure can then compare a single
    // integer.
    return 1 + static_cast<int>(outcome->step) + (outcome->error == expected ? 0 : 100);
}

// --- Whatever fails, the target is the old file or the whole new one ----------

// What is at `path`, to tell whether anything changed.
std::string Snapshot(const fs::path& path) {
    // A folder is described by its sorted entry names, a file by its bytes, and anything absent by
    // "nothing". This lets a failed replacement be checked for leaving a folder at the target
    // untouched.
    if (fs::is_directory(path)) {
        std::string names = "folder:";
        for (const std::string& name : Names(path))
            names += " " + name;
        return names;
    }
    return fs::exists(path) ? "file: " + test::ReadFileBytes(path) : "nothing";
}

struct FaultCase {
    const char* name;
    // Makes the folder and the old file (if any) and returns the target.
    std::function<fs::path(const fs::path& dir)> prepare;
    std::optional<rlim_t> room;  // the disk fills after this many bytes of one file
    bool ordinaryUser = false;   // permissions count only for someone other than root
    std::optional<Failure> expected{};
};

fs::path OldFile(const fs::path& dir) {
    WriteBytes(dir / "goods.csv", "the old content\n");
    return dir / "goods.csv";
}

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

class FileReplacementFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FileReplacementFault, LeavesTheOldFileOrTheWholeNewOneAndNothingBeside) {
    const FaultCase& c = GetParam();
    TempDir dir;
    const fs::path target = c.prepare(dir.Path());
    const std::string old = Snapshot(target);
    const std::set<std::string> before = Names(dir.Path());
    // 64 << 10 is 65536 bytes. That is more than the 16 KiB room (16 << 10), so those writes fail
    // midway, and less than the 1 MiB room (1 << 20), so the first case succeeds.
    const std::string content(64 << 10, 'n');

    std::optional<Failure> outcome;
    if (c.ordinaryUser) {
        // Saved because the narrowed mode also takes away the owner's write bit. It is put back
        // once the child has finished.
        const fs::perms kept = fs::status(dir.Path()).permissions();
        // Others may go through it but not add to it.
        fs::permissions(dir.Path(), fs::perms::owner_read | fs::perms::owner_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
        const int code = test::RunAsOrdinaryUser(
            [&] { return Code(Replace(target, content), c.expected ? c.expected->error : 0); });
        fs::permissions(dir.Path(), kept);
        ASSERT_EQ(code, Code(c.expected, c.expected ? c.expected->error : 0)) << c.name;
    } else {
        // The full disk lasts only for the Replace call and is reset before the file is read back.
        std::optional<test::FullDisk> full;
        if (c.room)
            full.emplace(*c.room);
        outcome = Replace(target, content);
        full.reset();
        EXPECT_EQ(outcome, c.expected) << c.name;
    }

    // With no expected failure the target must hold all 64 KiB. Otherwise both what is at the
    // target and the folder's entry names must equal what they were before.
    if (!c.expected) {
        EXPECT_EQ(test::ReadFileBytes(target), content) << c.name;
        return;
    }
    EXPECT_EQ(Snapshot(target), old) << c.name << ": what was at the target changed";
    EXPECT_EQ(Names(dir.Path()), before) << c.name << ": something was left beside the target";
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FileReplacementFault,
    ::testing::Values(
        FaultCase{"the disk has room for all of it", OldFile, rlim_t{1} << 20},
        FaultCase{"the disk fills midway", OldFile, rlim_t{16} << 10, false,
                  Failure{ReplacementStep::Write, EFBIG}},
        FaultCase{"the disk fills midway, no old file", [](const fs::path& d) { return d / "new"; },
                  rlim_t{16} << 10, false, Failure{ReplacementStep::Write, EFBIG}},
        FaultCase{"a folder that takes no new files", OldFile, std::nullopt, true,
                  Failure{ReplacementStep::CreateTemporary, EACCES}},
        FaultCase{"a missing folder", [](const fs::path& d) { return d / "missing" / "x"; },
                  std::nullopt, false, Failure{ReplacementStep::CreateTemporary, ENOENT}},
        FaultCase{"a file where the folder should be",
                  [](const fs::path& d) {
                      WriteBytes(d / "plain", "not a folder");
                      return d / "plain" / "x";
                  },
                  std::nullopt, false, Failure{ReplacementStep::CreateTemporary, ENOTDIR}},
        FaultCase{"a folder at the target",
                  [](const fs::path& d) {
                      fs::create_directory(d / "goods.csv");
                      WriteBytes(d / "goods.csv" / "inside", "kept");
                      return d / "goods.csv";
                  },
                  std::nullopt, false, Failure{ReplacementStep::Replace, EISDIR}},
        FaultCase{"a target naming no file", [](const fs::path& d) { return d / ""; }, std::nullopt,
                  false, Failure{ReplacementStep::CreateTemporary, EISDIR}}),
    [](const auto& info) {
        // Test names keep letters and digits, turn each inner space into an underscore and drop
        // other characters. For example, "the disk fills midway, no old file" becomes
        // the_disk_fills_midway_no_old_file.
        std::string name;
        for (const char* word = info.param.name; *word != '\0'; ++word) {
            if (std::isalnum(static_cast<unsigned char>(*word)))
                name += *word;
            else if (*word == ' ' && word[1] != '\0')
                name += '_';
        }
        return name;
    });

// --- Links ---------------------------------------------------------------------

// Whoever can leave a link in the folder must not get the writer, who may have
// more rights, to write a file of theirs.
TEST(FileReplacement, ALinkAtTheTargetIsReplacedNotFollowed) {
    TempDir dir;
    TempDir elsewhere;
    WriteBytes(elsewhere / "victim", "precious");
    fs::create_directory(elsewhere / "folder");
    const struct {
        const char* name;
        fs::path pointsTo;
    } cases[] = {
        {"a link to a file", elsewhere / "victim"},
        {"a dangling link", elsewhere / "nothing"},
        {"a link to a folder", elsewhere / "folder"},
    };
    for (const auto& c : cases) {
        const fs::path target = dir / "status";
        // Removes the file the previous case left, so each case starts with only its own link at
        // the target.
        fs::remove(target);
        fs::create_symlink(c.pointsTo, target);
        // In each case the link itself is replaced by a regular file, and the target's folder ends
        // up holding only "status". The checks after the loop show that nothing the links pointed
        // to was written, created or filled.
        EXPECT_EQ(Replace(target, "new"), std::nullopt) << c.name;
        EXPECT_FALSE(fs::is_symlink(target)) << c.name;
        EXPECT_EQ(test::ReadFileBytes(target), "new") << c.name;
        EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"status"}) << c.name;
    }
    EXPECT_EQ(test::ReadFileBytes(elsewhere / "victim"), "precious");
    EXPECT_FALSE(fs::exists(elsewhere / "nothing"));
    EXPECT_TRUE(fs::is_empty(elsewhere / "folder"));
}

// --- A writer dropped before Commit --------------------------------------------

TEST(FileReplacement, AWriterDroppedBeforeCommitLeavesTheOldFileAndNoTemporary) {
    const struct {
        const char* name;
        std::function<void(FileReplacement&)> before;
    } cases[] = {
        {"nothing written", [](FileReplacement&) {}},
        {"part written", [](FileReplacement& r) { r.Write("half of it"); }},
        {"a write the full disk refused",
         [](FileReplacement& r) {
             // A 16-byte room makes the 4096-byte Write throw, and the case then drops the writer.
             test::FullDisk full(16);
             EXPECT_THROW(r.Write(std::string(4096, 'x')), FileReplacementError);
         }},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const fs::path target = OldFile(dir.Path());
        {
            FileReplacement replacement(target);
            c.before(replacement);
            // While the writer lives, its temporary exists and sits in the target's own folder.
            EXPECT_TRUE(fs::exists(replacement.TemporaryPath())) << c.name;
            EXPECT_EQ(replacement.TemporaryPath().parent_path(), dir.Path()) << c.name;
        }
        // After the writer is destroyed without Commit, the old content stands and the temporary
        // is gone.
        EXPECT_EQ(test::ReadFileBytes(target), "the old content\n") << c.name;
        EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"goods.csv"}) << c.name;
    }
}

// --- Mode and owner, set before the content --------------------------------------

TEST(FileReplacement, TheModeIsSetBeforeAnyContentAndKept) {
    // An asked-for mode is applied whatever the umask, and even 0444 can still be written, because
    // the writer keeps its own descriptor. Without a mode, the new file gets 0666 less the umask:
    // 022 gives 0644 and 027 gives 0640.
    const struct {
        std::optional<mode_t> mode;
        mode_t umask;
        mode_t expected;
    } cases[] = {
        {0600, 022, 0600},         {0640, 077, 0640},  // asked for, whatever the umask
        {0444, 022, 0444},                             // the writer keeps its own descriptor
        {0755, 0, 0755},           {std::nullopt, 022, 0644},  // the modes any new file gets
        {std::nullopt, 027, 0640},
    };
    for (const auto& c : cases) {
        TempDir dir;
        // The umask is changed only while the temporary is created, so the mode checked before and
        // after Commit is the one set at creation.
        const mode_t previous = ::umask(c.umask);
        std::optional<FileReplacement> replacement;
        replacement.emplace(dir / "file", NewFileRights{.mode = c.mode});
        ::umask(previous);
        struct stat info {};
        ASSERT_EQ(::stat(replacement->TemporaryPath().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.expected) << "before the content, umask " << c.umask;
        EXPECT_EQ(info.st_size, 0);
        replacement->Write("content");
        replacement->Commit();
        ASSERT_EQ(::stat((dir / "file").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.expected) << "umask " << c.umask;
    }
}

// Root hands the file over before it holds anything; anyone else may not give
// a file away, which fails unless the caller would rather keep its own.
TEST(FileReplacement, TheOwnerIsSetBeforeAnyContentOrRefused) {
    TempDir dir;
    // Only root can give the file away, so this part runs as root only. The refusal part below
    // runs for everyone.
    if (test::RunsAsRoot()) {
        FileReplacement replacement(dir / "file", {.mode = 0600, .owner = FileOwner{kNobody, 0}});
        struct stat info {};
        ASSERT_EQ(::stat(replacement.TemporaryPath().c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, kNobody);
        EXPECT_EQ(info.st_size, 0);
        replacement.Write("secret");
        replacement.Commit();
        ASSERT_EQ(::stat((dir / "file").c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, kNobody);
        EXPECT_EQ(info.st_gid, 0u);
        EXPECT_EQ(info.st_mode & 07777, 0600u);
    }
    // Someone else's folder, open to the ordinary user.
    fs::create_directory(dir / "open");
    // The outer folder lets others pass through but not list it, while "open" lets anyone create
    // files in it.
    fs::permissions(dir.Path(), fs::perms::owner_all | fs::perms::others_exec);
    fs::permissions(dir / "open", fs::perms::all);
    const fs::path target = dir / "open" / "file";
    const FileOwner root{0, 0};
    // An ordinary user asking for root as owner fails at SetOwner with EPERM, and the refused
    // temporary is not left in the folder.
    const int refused =
        test::RunAsOrdinaryUser([&] { return Code(Replace(target, "x", {.owner = root}), EPERM); });
    EXPECT_EQ(refused, Code(Failure{ReplacementStep::SetOwner, EPERM}, EPERM));
    EXPECT_TRUE(fs::is_empty(dir / "open")) << "the refused file was left";
    const int kept = test::RunAsOrdinaryUser([&] {
        // With keepOwnerIfRefused set the replacement succeeds, and the file belongs to the
        // caller's effective user. The value 99 marks any other owner.
        const auto outcome = Replace(target, "x", {.owner = root, .keepOwnerIfRefused = true});
        struct stat info {};
        if (outcome || ::stat(target.c_str(), &info) != 0)
            return Code(outcome, 0);
        return info.st_uid == ::geteuid() ? 0 : 99;
    });
    EXPECT_EQ(kept, 0);
    EXPECT_EQ(test::ReadFileBytes(target), "x");
}

// --- WriteWholeFile: the same, with its own words -----------------------------

TEST(WriteWholeFile, SaysWhichStepFailedOnWhichFileOrWritesAll) {
    TempDir dir;
    fs::create_directory(dir / "a folder");
    const struct {
        fs::path target;
        // Each message is the step's words, the path involved and strerror after a full-width
        // colon. A creation failure names the folder, a replacement failure names the target, and
        // success gives the empty string.
        std::string expected;
    } cases[] = {
        {dir / "missing" / "pgpass",
         "无法在文件夹中建立文件 " + (dir / "missing").string() + "：" + std::strerror(ENOENT)},
        {dir / "a folder",
         "无法替换 " + (dir / "a folder").string() + "：" + std::strerror(EISDIR)},
        {dir / "pgpass", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WriteWholeFile(c.target, "host:5432:db:till:pw\n", 0600), c.expected);
    EXPECT_EQ(test::ReadFileBytes(dir / "pgpass"), "host:5432:db:till:pw\n");
    struct stat info {};
    ASSERT_EQ(::stat((dir / "pgpass").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"a folder", "pgpass"}));
}

TEST(WriteWholeFile, AFullDiskNamesTheTemporaryFileAndKeepsTheOld) {
    TempDir dir;
    WriteBytes(dir / "pgpass", "old\n");
    std::string problem;
    {
        test::FullDisk full(16);
        problem = WriteWholeFile(dir / "pgpass", std::string(4096, 'x'), 0600);
    }
    // The temporary's name is "." followed by the target's name and ".", then six more characters,
    // which is what the size check counts.
    const std::string start = "无法写入 " + (dir / ".pgpass.").string();
    const std::string end = std::string("：") + std::strerror(EFBIG);
    EXPECT_EQ(problem.rfind(start, 0), 0u) << problem;
    EXPECT_TRUE(problem.ends_with(end)) << problem;
    EXPECT_EQ(problem.size(), start.size() + 6 + end.size()) << problem;
    EXPECT_EQ(test::ReadFileBytes(dir / "pgpass"), "old\n");
    EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"pgpass"});
}

}  // namespace
}  // namespace pos
