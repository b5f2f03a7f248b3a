#pragma once

#include <string>

namespace pos::test {

// Adds one line to the reliability figures ./test sums up: the file named by
// POS_HARNESS_REPORT, when it is set. One write per line, so test processes
// running side by side do not mix their lines.
void ReportHarnessLine(const std::string& line);

// "fault <test> <partial writes>" for the test that is running now.
void ReportFaultCase(int partialWrites);

}  // namespace pos::test
