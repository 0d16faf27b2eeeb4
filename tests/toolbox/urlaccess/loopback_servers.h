// The URL tests' FTP and HTTPS servers (loopback_servers.py), run by the system's Python
// 3 (which has pyftpdlib) on 127.0.0.1: started by the constructor, which waits (at most
// ten seconds) for the port, and terminated by the destructor. A server ends by itself
// after a minute in any case. A test source that includes it is compiled with
// LOOPBACK_SERVERS_SCRIPT, the script's absolute path.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace loopback_servers {

class Server {
  public:
    // "ftp", folder, user, password, or "https", folder.
    explicit Server(std::vector<std::string> arguments) {
        std::vector<std::string> words{"/usr/bin/python3", LOOPBACK_SERVERS_SCRIPT};
        words.insert(words.end(), arguments.begin(), arguments.end());
        words.push_back("60");
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        std::string line;
        char byte = 0;
        pollfd waiting{out[0], POLLIN, 0};
        while (pid_ > 0 && line.find('\n') == std::string::npos && poll(&waiting, 1, 10000) > 0 &&
               read(out[0], &byte, 1) == 1)
            line += byte;
        close(out[0]);
        if (!line.empty()) port_ = std::atoi(line.c_str());
    }
    ~Server() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // The port it listens on, 0 when it did not start.
    int Port() const { return port_; }

  private:
    pid_t pid_ = -1;
    int port_ = 0;
};

} // namespace loopback_servers
