// Another user beside the player, for the tests of what such a user can
// leave in a shared folder: a child process that drops its privileges.
#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>

namespace bgz::test {

// Runs f in a child process; true when it returned true there.
inline bool in_child(const std::function<bool()>& f) {
    pid_t pid = fork();
    if (pid == 0) _exit(f() ? 0 : 1);
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status));
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

constexpr uid_t nobody = 65534;

// Runs f in a child as another, unprivileged user: nobody when the tests
// run as root, else the tests' own user, who is unprivileged already.
inline bool as_other_user(const std::function<bool()>& f) {
    return in_child([&] {
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0)) return false;
        return f();
    });
}

}  // namespace bgz::test
