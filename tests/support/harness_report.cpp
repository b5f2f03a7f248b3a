/*
 * Appends report lines to the file named by POS_HARNESS_REPORT, opening it anew with O_APPEND for
 * each line, and builds the fault line from the running test's name.
 */
#include "support/harness_report.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

namespace pos::test {

void ReportHarnessLine(const std::string& line) {
    const char* path = std::getenv("POS_HARNESS_REPORT");
    if (path == nullptr || *path == '\0')
        return;
    const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    // ASSERT in a void function returns at once, so nothing is written when the file cannot be
    // opened.
    ASSERT_GE(fd, 0) << "cannot open " << path;
    const std::string text = line + "\n";
    const ssize_t written = ::write(fd, text.data(), text.size());
    ::close(fd);
    EXPECT_EQ(written, static_cast<ssize_t>(text.size())) << path;
}

void ReportFaultCase(int partialWrites) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Outside a running test the name is "unnamed", e.g. "fault unnamed 3".
    std::string name = test != nullptr ? std::string(test->test_suite_name()) + "." + test->name()
                                       : std::string("unnamed");
    ReportHarnessLine("fault " + name + " " + std::to_string(partialWrites));
}

}  // namespace pos::test
