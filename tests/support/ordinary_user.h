#pragma once

#include <functional>

namespace pos::test {

// Runs `check` as an ordinary user and returns what it returns (0 to 255), or
// -1 when it could not be run. Root may write anything, so a refusal can only
// be seen without it: as root, `check` runs in a child process that first takes
// the ids of "nobody"; otherwise it runs here. Whatever `check` touches must be
// reachable by that user.
int RunAsOrdinaryUser(const std::function<int()>& check);

// True when RunAsOrdinaryUser gives up root for the check.
bool RunsAsRoot();

}  // namespace pos::test
