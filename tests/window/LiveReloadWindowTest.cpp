// Live reload in a real window: a level file saved while the game shows it is reloaded without a restart.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

TEST(LiveReloadWindowTest, SavingTheLevelFileMovesTheLipstickInTheRunningGame) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    const fs::path dir = fs::path(testing::TempDir()) / ("lipstick-reload-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    Json doc = Json::parse(std::ifstream(fs::path(LIPSTICK_SOURCE_DIR) / "docs" / "examples" / "minimal-level.json"));
    const fs::path level = dir / "level.json", dump = dir / "dump.json";
    std::ofstream(level) << doc.dump(1);

    // Fifteen seconds of frames at real-time pace, so saves come well after the window is up.
    // The display libraries' own leaks at exit are no finding of ours, as in the other window tests.
    std::vector<std::string> args = {"env", "ASAN_OPTIONS=detect_leaks=0", "xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", LIPSTICK_EXE, "--nosound",
                                     "--width", "270", "--height", "480", "--frames", "900", "--scene-file",
                                     level.string(), "--user-dir", (dir / "user").string(), "--dump", dump.string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawnp(&pid, "env", nullptr, nullptr, argv.data(), environ), 0);
    for (Json& root : doc["objects"])
        if (root["name"] == "Level1")
            for (Json& group : root["children"])
                if (group.value("name", "") == "Lipsticks") group["children"][0]["transform"]["position"] = {1.5, 0, 8};
    // The game starts watching at its first poll after the scene is up, which a loaded machine can delay by
    // seconds; a save before that is simply loaded as the scene. So the edit is saved again every two seconds while
    // the game runs: a save that lands after the watch began must reload, and reloading it twice changes nothing.
    int status = 0;
    pid_t done = 0;
    for (int second = 0; done == 0 && second < 120; ++second) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        if (second >= 3 && second % 2 == 1) std::ofstream(level, std::ios::trunc) << doc.dump(1);
        done = waitpid(pid, &status, WNOHANG);
    }
    if (done == 0) done = waitpid(pid, &status, 0);
    ASSERT_EQ(done, pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the game failed: " << status;

    const Json state = Json::parse(std::ifstream(dump));
    bool reloaded = false;
    for (const Json& line : state["log"]) reloaded = reloaded || line["text"].get<std::string>().rfind("reloaded ", 0) == 0;
    EXPECT_TRUE(reloaded) << "the game never reloaded the file";
    const Json* first = nullptr;
    for (const Json& o : state["objects"])
        if (!first && o["path"].get<std::string>().rfind("Level1/Lipsticks/", 0) == 0) first = &o;
    ASSERT_NE(first, nullptr);
    EXPECT_FLOAT_EQ((*first)["position"][0].get<float>(), 1.5f) << first->dump();
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
