// Running ping for one echo request (see ping_host.h).
#include "queue/ping_host.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>

extern char** environ;

namespace wirely {

bool PingHost(std::string_view host) {
    if (host.empty() || host.size() > kLongestHost || host.find('\0') != std::string_view::npos) return false;
    // The strings live in this array because argv needs writable, NUL-terminated text; they must
    // stay unchanged until the spawn has returned.
    std::string words[] = {"ping", "-c", "1", "-W", "5", "--", std::string(host)};
    char* argv[] = {words[0].data(), words[1].data(), words[2].data(), words[3].data(),
                    words[4].data(), words[5].data(), words[6].data(), nullptr};
    // Its report goes nowhere: the answer is its exit status.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, "ping", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns an error number instead of setting errno, and after a failure there is
    // no child to wait for.
    if (spawned != 0) return false;
    int status = 0;
    // A signal can interrupt the wait, so it is repeated; the child has to be collected or it
    // would remain as a zombie.
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace wirely
