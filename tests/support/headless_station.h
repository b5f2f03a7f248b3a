#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace pos::test {

// Starts a station program as its own process without a screen: the
// offscreen platform, a runtime folder and HOME of its own under `dir`, run
// in `dir`. Its standard output and error go to the files given (empty:
// /dev/null). Returns the process id, or -1 when it could not be started.
pid_t StartHeadlessStation(const std::string& program, const std::vector<std::string>& args,
                           const std::filesystem::path& dir, const std::filesystem::path& out = {},
                           const std::filesystem::path& err = {});

}  // namespace pos::test
