// The program launcher: posix_spawnp with an argument vector, one waiting thread per
// child, and the recorder that tests install in place of the system.
#include <toolbox/files.h>
#include <toolbox/launcher.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <map>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

extern char** environ;

namespace toolbox::processes {

namespace {

std::atomic<LaunchRecorder*> installedRecorder{nullptr};

// Exit statuses of ended children that nobody has read yet.
struct EndedChildren {
    std::mutex mutex;
    std::condition_variable ended;
    std::map<pid_t, int> statuses;

    static EndedChildren& Shared() {
        static EndedChildren children;
        return children;
    }
};

// Waits for one child and files its status; runs on a thread of its own.
void ReapChild(pid_t child) {
    int status = 0;
    pid_t result;
    do {
        result = waitpid(child, &status, 0);
    } while (result < 0 && errno == EINTR);
    EndedChildren& children = EndedChildren::Shared();
    {
        std::lock_guard lock(children.mutex);
        children.statuses[child] = result == child ? status : -1;
    }
    children.ended.notify_all();
}

// Spawn attributes and actions, released with their owner.
struct SpawnSetup {
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_t actions;
    bool ready = false;

    SpawnSetup() {
        if (posix_spawnattr_init(&attributes) != 0) return;
        if (posix_spawn_file_actions_init(&actions) != 0) {
            posix_spawnattr_destroy(&attributes);
            return;
        }
        ready = true;
    }
    ~SpawnSetup() {
        if (!ready) return;
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    // A clean start: no blocked signals, default actions, own process group, our
    // descriptors past standard error closed. Answers an errno, 0 on success.
    int Configure() {
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        if (int error = posix_spawnattr_setsigmask(&attributes, &none)) return error;
        if (int error = posix_spawnattr_setsigdefault(&attributes, &all)) return error;
        if (int error = posix_spawnattr_setpgroup(&attributes, 0)) return error;
        if (int error = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF |
                                                                  POSIX_SPAWN_SETPGROUP))
            return error;
        return posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    }
};

} // namespace

LaunchRecorder::~LaunchRecorder() = default;

// Installs or removes the recorder.
void SetLaunchRecorder(LaunchRecorder* recorder) {
    installedRecorder.store(recorder, std::memory_order_release);
}

// Starts a program with an argument vector, or hands the vector to the recorder.
OSStatus LaunchProgram(std::span<const std::string> arguments, pid_t* child) {
    if (child) *child = 0;
    if (arguments.empty() || arguments[0].empty()) return paramErr;
    for (const std::string& argument : arguments)
        if (argument.find('\0') != std::string::npos) return paramErr;
    try {
        if (LaunchRecorder* recorder = installedRecorder.load(std::memory_order_acquire))
            return recorder->Launch(std::vector<std::string>(arguments.begin(), arguments.end()));

        std::vector<char*> vector;
        vector.reserve(arguments.size() + 1);
        for (const std::string& argument : arguments)
            vector.push_back(const_cast<char*>(argument.c_str()));
        vector.push_back(nullptr);

        SpawnSetup setup;
        if (!setup.ready) return memFullErr;
        if (int error = setup.Configure()) return OSStatusFromErrno(error);
        pid_t spawned = 0;
        if (int error =
                posix_spawnp(&spawned, vector[0], &setup.actions, &setup.attributes, vector.data(), environ))
            return OSStatusFromErrno(error);
        try {
            std::thread(ReapChild, spawned).detach();
        } catch (const std::system_error&) {
            // Without a thread the child is reaped here: the launch has happened, so wait
            // for it rather than leave a zombie.
            ReapChild(spawned);
        }
        if (child) *child = spawned;
        return noErr;
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
}

// Waits for a launched child's status.
bool WaitForLaunchedProgram(pid_t child, int* waitStatus, std::chrono::milliseconds timeout) {
    EndedChildren& children = EndedChildren::Shared();
    std::unique_lock lock(children.mutex);
    if (!children.ended.wait_for(lock, timeout, [&] { return children.statuses.count(child) != 0; }))
        return false;
    if (waitStatus) *waitStatus = children.statuses[child];
    children.statuses.erase(child);
    return true;
}

} // namespace toolbox::processes
