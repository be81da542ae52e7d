#pragma once
// The shipped game as a child process, for tests that watch it from outside (soak, kill -9), and the progression
// events it writes to analytics.jsonl in its user folder.
#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

extern char** environ;

namespace lip::test {

// Starts the game with the given flags; its terminal output goes to `output`. -1 when it cannot be started.
inline pid_t SpawnGame(std::vector<std::string> args, const std::filesystem::path& output) {
    args.insert(args.begin(), LIPSTICK_EXE);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string out = output.string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

struct ProgressionEvent {
    std::string status;  // "start" or "complete"
    int globalLevel = 0;
};

// Every progression event written so far, in file order; a line cut short by a kill is skipped.
inline std::vector<ProgressionEvent> ProgressionEvents(const std::filesystem::path& analytics) {
    std::vector<ProgressionEvent> events;
    std::ifstream in(analytics);
    for (std::string line; std::getline(in, line);) {
        auto event = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
        if (!event.is_object() || event.value("event", "") != "progression" || !event["progression"].is_array())
            continue;
        for (const auto& part : event["progression"]) {
            if (!part.is_string()) continue;
            const std::string name = part.get<std::string>();
            if (name.rfind("GlobalLevel", 0) == 0) events.push_back({event.value("status", ""), std::stoi(name.substr(11))});
        }
    }
    return events;
}

}  // namespace lip::test
