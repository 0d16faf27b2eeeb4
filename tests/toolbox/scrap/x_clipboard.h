// Running xclip against the X clipboard while this process keeps pumping its SDL events,
// so that it can serve the selection xclip asks it for, and waiting until the clipboard has
// an owner that serves it (x_clipboard.cpp, which the check compiles and links with Xlib).
//
// Nothing here waits for a time to pass: each wait ends when what it waits for has
// happened, and kClipboardDeadline only bounds a failure.
#pragma once

#include <toolbox/display.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "../../support/spawned_program.h"

namespace scrap_test {

// How long a wait below goes on before it counts as failed.
inline constexpr std::chrono::seconds kClipboardDeadline{30};

// The X clipboard as another client sees it, through a connection of the test's own.
class ClipboardWatch {
  public:
    ClipboardWatch();
    ~ClipboardWatch();
    ClipboardWatch(const ClipboardWatch&) = delete;
    ClipboardWatch& operator=(const ClipboardWatch&) = delete;

    // The window that owns the clipboard now; 0 for none (or no display).
    unsigned long Owner();
    // Waits until the clipboard has an owner other than the window `other` that answers
    // TARGETS with a list naming UTF8_STRING, pumping this process's display events all the
    // while (so that it answers when it owns the clipboard itself); false when no owner did
    // within kClipboardDeadline.
    bool WaitForServingOwner(unsigned long other = 0);

  private:
    struct Connection;
    std::unique_ptr<Connection> x_;
};

// Runs arguments with input on its standard input; answers its standard output, read until
// it closes, or, without capture, nothing once the program exits (xclip -i leaves a child
// serving the selection, which holds its output open). Gives up after kClipboardDeadline
// (killing the program).
inline std::string RunPumping(const std::vector<std::string>& arguments, const std::string& input,
                              bool capture = true) {
    int out[2], in[2];
    if (pipe(out) != 0) return {};
    if (pipe(in) != 0) {
        close(out[0]);
        close(out[1]);
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (capture)
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    const pid_t child = spawned_program::Spawn(arguments, &actions);
    int spawned = child > 0 ? 0 : -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(in[0]);
    if (spawned == 0 && !input.empty()) {
        ssize_t written = write(in[1], input.data(), input.size());
        (void)written;
    }
    close(in[1]);
    std::string text;
    auto deadline = std::chrono::steady_clock::now() + kClipboardDeadline;
    while (spawned == 0 && std::chrono::steady_clock::now() < deadline) {
        toolbox::display::PumpDisplayEvents();
        if (!capture) {
            if (waitpid(child, nullptr, WNOHANG) == child) {
                spawned = -1; // reaped
                break;
            }
            poll(nullptr, 0, 10);
            continue;
        }
        pollfd ready{out[0], POLLIN, 0};
        if (poll(&ready, 1, 10) <= 0) continue;
        char buffer[4096];
        ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, std::size_t(n));
    }
    close(out[0]);
    if (spawned == 0) {
        if (waitpid(child, nullptr, WNOHANG) == 0) kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    return text;
}

} // namespace scrap_test
