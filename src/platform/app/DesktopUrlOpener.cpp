/*
 * Starts the launcher program as a child process for each URL and keeps its process id until it
 * has exited. Finished children are collected on the next Open, on a count or at destruction, so
 * no thread or signal handler is needed.
 */
#include "platform/app/DesktopUrlOpener.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include "platform/core/Log.h"

extern char** environ;

namespace lip {

DesktopUrlOpener::DesktopUrlOpener(std::string program) : program_(std::move(program)) {}

// Launchers that outlive us are adopted by init, which reaps them.
DesktopUrlOpener::~DesktopUrlOpener() { Reap(); }

void DesktopUrlOpener::Reap() {
    // Launchers usually exit at once; collect the finished ones without waiting for the rest.
    running_.erase(std::remove_if(running_.begin(), running_.end(),
                                  [](pid_t pid) {
                                      int status = 0;
                                      pid_t r = waitpid(pid, &status, WNOHANG);
                                      // Zero means still running and stays listed. ECHILD means
                                      // there is no such child left to wait for, so the entry goes
                                      // too, or it would be counted forever.
                                      return r == pid || (r < 0 && errno == ECHILD);
                                  }),
                   running_.end());
}

size_t DesktopUrlOpener::runningCount() {
    Reap();
    return running_.size();
}

bool DesktopUrlOpener::Open(const std::string& url) {
    Reap();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The launcher must not read the game's terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);

    // argv takes writable char pointers, so both strings are copied.
    std::string program = program_;
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    bool searchPath = program_.find('/') == std::string::npos;
    int rc = searchPath ? posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ)
                        : posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, hence rc and not errno.
    if (rc != 0) {
        Log::Error("open URL: cannot start " + program_ + ": " + std::strerror(rc));
        return false;
    }
    running_.push_back(pid);
    return true;
}

}  // namespace lip
