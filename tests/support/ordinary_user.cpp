/*
 * Runs a check without root's rights by forking and dropping to nobody when the tests run as root,
 * passing its exit code back.
 */
#include "support/ordinary_user.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace pos::test {

bool RunsAsRoot() {
    return ::geteuid() == 0;
}

int RunAsOrdinaryUser(const std::function<int()>& check) {
    if (!RunsAsRoot())
        return check();
    constexpr uid_t kNobody = 65534;
    pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        // Supplementary groups and the gid are given up before the uid, since after setuid the
        // process may no longer change them.
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(255);
        int result = 255;
        try {
            result = check();
        } catch (...) {
        }
        // No exit handlers: they belong to the test program in the parent.
        ::_exit(result);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    // 255 means it could not run: a thrown exception, a failed id change, or a check returning 255
    // all give -1.
    return WIFEXITED(status) && WEXITSTATUS(status) != 255 ? WEXITSTATUS(status) : -1;
}

}  // namespace pos::test
