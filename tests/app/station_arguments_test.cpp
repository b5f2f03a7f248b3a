/*
 * Tests the command-line parser, the home expansion and the usage text. ParseStationArguments
 * takes the argument list and a home folder, and returns an action (run, help or refuse) with an
 * optional folder and a problem text. For refusals the tests check only that the problem contains
 * a named fragment. For the other actions they check the folder and an empty problem. ExpandHome
 * is tested on its own with its own home values.
 */
#include "app/station_arguments.h"

#include <gtest/gtest.h>

namespace pos {
namespace {

using Action = StationArguments::Action;

TEST(StationArguments, CommandLinesAndWhatTheyAskFor) {
    struct Case {
        std::vector<std::string> arguments;
        Action action;
        std::optional<std::string> folder;
        std::string problemNames;  // a part of the problem, for refusals
    };
    // An empty folder in any of the three spellings is refused, as is a second --folder and a
    // prefix of --folder. An unknown option after --help still refuses, and a bare path without
    // --folder refuses too.
    const Case cases[] = {
        {{}, Action::Run, std::nullopt, ""},
        {{"--folder", "/srv/till"}, Action::Run, "/srv/till", ""},
        {{"--folder=/srv/till"}, Action::Run, "/srv/till", ""},
        {{"--folder", "~/station"}, Action::Run, "/home/ming/station", ""},
        {{"--folder", "~"}, Action::Run, "/home/ming", ""},
        {{"--folder=~/station"}, Action::Run, "/home/ming/station", ""},
        {{"--folder", "till"}, Action::Run, "till", ""},  // relative to where it starts
        {{"--folder", "a~b"}, Action::Run, "a~b", ""},
        {{"--help"}, Action::Help, std::nullopt, ""},
        {{"-h"}, Action::Help, std::nullopt, ""},
        {{"--folder"}, Action::Refuse, std::nullopt, "--folder needs a folder"},
        {{"--folder="}, Action::Refuse, std::nullopt, "--folder needs a folder"},
        {{"--folder", ""}, Action::Refuse, std::nullopt, "--folder needs a folder"},
        {{"--folder", "a", "--folder", "b"}, Action::Refuse, std::nullopt, "twice"},
        {{"--fold", "a"}, Action::Refuse, std::nullopt, "unknown option --fold"},
        {{"-platform", "offscreen"}, Action::Refuse, std::nullopt, "unknown option -platform"},
        {{"/srv/till"}, Action::Refuse, std::nullopt, "unexpected argument /srv/till"},
        {{"--help", "--bogus"}, Action::Refuse, std::nullopt, "unknown option --bogus"},
    };
    for (const Case& c : cases) {
        std::string shown;
        // Brackets make empty arguments visible in the trace, so {"--folder", ""} shows as
        // [--folder][].
        for (const auto& a : c.arguments)
            shown += "[" + a + "]";
        SCOPED_TRACE(shown);
        // The home folder is passed in, so the results do not depend on the environment the tests
        // run in.
        StationArguments parsed = ParseStationArguments(c.arguments, "/home/ming");
        EXPECT_EQ(parsed.action, c.action);
        if (c.action == Action::Refuse) {
            EXPECT_NE(parsed.problem.find(c.problemNames), std::string::npos) << parsed.problem;
        } else {
            // The folder and the empty problem are checked only when the command line is accepted.
            EXPECT_EQ(parsed.folder, c.folder);
            EXPECT_EQ(parsed.problem, "");
        }
    }
}

// A home ending in a slash still gives one slash before station. A "~" followed by a user name or
// placed mid-path is left alone, an empty home returns the path unchanged, and an empty path stays
// empty.
TEST(StationArguments, HomeIsExpandedOnlyAtTheStartAndOnlyForThisUser) {
    const struct {
        const char* path;
        const char* home;
        const char* expected;
    } cases[] = {
        {"~/station", "/home/ming", "/home/ming/station"},
        {"~/station", "/home/ming/", "/home/ming/station"},
        {"~", "/home/ming", "/home/ming"},
        {"~li/station", "/home/ming", "~li/station"},  // another user's home
        {"/srv/~/station", "/home/ming", "/srv/~/station"},
        {"~/station", "", "~/station"},  // no home: the error names what was given
        {"", "/home/ming", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " with home " + c.home);
        EXPECT_EQ(ExpandHome(c.path, c.home), c.expected);
    }
}

TEST(StationArguments, UsageNamesEveryOption) {
    const std::string usage = StationUsageText();
    // The usage text must mention both options and the command that creates a station folder.
    for (const char* option : {"--folder DIR", "--help", "pos-setup DIR"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace pos
