/*
 * Spawns a station program with an environment of only four variables, its own runtime folder and
 * HOME under dir, its working folder set to dir, and stdout and stderr sent to files or /dev/null.
 */
#include "support/headless_station.h"

#include <fcntl.h>
#include <spawn.h>

namespace pos::test {

pid_t StartHeadlessStation(const std::string& program, const std::vector<std::string>& args,
                           const std::filesystem::path& dir, const std::filesystem::path& out,
                           const std::filesystem::path& err) {
    const std::string runtime = (dir / "runtime").string();
    std::filesystem::create_directories(runtime);
    // Runtime folders must be owner-only (0700), or Qt complains about them.
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    // The child's whole environment: nothing of the test's own environment reaches it.
    std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + runtime,
                                    "HOME=" + dir.string(), "PATH=/usr/bin:/bin"};
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> argp;
    for (auto& a : argv)
        argp.push_back(a.data());
    argp.push_back(nullptr);

    // An empty path sends that stream to /dev/null.
    const std::string outPath = out.empty() ? "/dev/null" : out.string();
    const std::string errPath = err.empty() ? "/dev/null" : err.string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // addchdir_np is a glibc extension; the child starts in dir.
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = -1;
    // posix_spawn does not search PATH, so program must be a path to the file; on failure rc is an
    // error number and -1 is returned.
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

}  // namespace pos::test
