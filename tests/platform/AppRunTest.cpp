// The app's automation surface: --dump with stored bytes and log lines that are not UTF-8, and a build whose scene
// list is missing or unusable, which --check-scenes must fail and the game must refuse to start, and the user folder
// a run without --user-dir picks.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <unistd.h>

#include "platform/app/AppRunner.h"
#include "platform/app/Application.h"
#include "platform/scene/StateDump.h"
#include "support/Harness.h"

using namespace lip;
using lip::test::Harness;

namespace {

const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

TEST(StateDumpText, StoredBytesAndLogLinesThatAreNotUtf8StillGiveJson) {
    Harness h;
    h.store().SetString("PlayerName", "caf\xe9");
    h.store().SetString("key\xff", "fine");
    h.store().SetInt("Coins", 120);
    std::vector<LogLine> log = {{LogLevel::Error, "cannot open /home/caf\xe9/settings.db"}, {LogLevel::Info, "plain"}};
    std::string text = StateDumpText(DumpState(h.engine(), log));
    Json dump = Json::parse(text);  // throws, failing the test, if the writer let a bad byte through
    EXPECT_EQ(dump["prefs"]["PlayerName"], "caf" + kReplacement);
    EXPECT_EQ(dump["prefs"]["key" + kReplacement], "fine");
    EXPECT_EQ(dump["prefs"]["Coins"], 120);
    EXPECT_EQ(dump["log"][0]["text"], "cannot open /home/caf" + kReplacement + "/settings.db");
    EXPECT_EQ(dump["log"][1]["text"], "plain");
}

// The real binary, as automation runs it: a user folder whose name is not UTF-8 (it shows up in log lines) and a
// stored string that is not either.
TEST(StateDumpText, TheGameWritesItsDumpWhateverBytesItHolds) {
    auto root = std::filesystem::temp_directory_path() / ("lipstick-dump-" + std::to_string(::getpid()));
    auto userDir = root / "user-\xff\xfe";
    std::filesystem::create_directories(userDir);
    struct Cleanup {
        std::filesystem::path p;
        ~Cleanup() { std::filesystem::remove_all(p); }
    } cleanup{root};
    {
        auto store = SettingsStore::OpenFile(userDir / "settings.db");
        ASSERT_TRUE(store);
        ASSERT_TRUE(store->SetString("PlayerName", "\xc3\x28 broken"));
    }
    auto dumpFile = userDir / "dump.json";
    std::string cmd = "ASAN_OPTIONS=detect_leaks=0 " + std::string(LIPSTICK_EXE) + " --headless --frames 3 --user-dir '" +
                      userDir.string() + "' --dump '" + dumpFile.string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(dumpFile, std::ios::binary);
    ASSERT_TRUE(in) << "no dump written";
    Json dump = Json::parse(in);
    EXPECT_EQ(dump["prefs"]["PlayerName"], kReplacement + "( broken");
    EXPECT_EQ(dump["frame"], 3);
}

// A relative XDG_DATA_HOME is to be ignored; the game once wrote its folder relative to wherever it was started.
TEST(DefaultUserFolder, TheGameIgnoresARelativeXdgDataHome) {
    auto root = std::filesystem::temp_directory_path() / ("lipstick-xdg-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "home");
    struct Cleanup {
        std::filesystem::path p;
        ~Cleanup() { std::filesystem::remove_all(p); }
    } cleanup{root};
    for (const char* xdg : {"relative/data", ""}) {
        std::string cmd = "cd '" + root.string() + "' && ASAN_OPTIONS=detect_leaks=0 HOME='" + (root / "home").string() +
                          "' XDG_DATA_HOME='" + xdg + "' " + std::string(LIPSTICK_EXE) +
                          " --headless --frames 2 >/dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        EXPECT_TRUE(std::filesystem::exists(root / "home" / ".local" / "share" / Application::productName() / "logs"))
            << "XDG_DATA_HOME=" << xdg;
        EXPECT_FALSE(std::filesystem::exists(root / "relative")) << "XDG_DATA_HOME=" << xdg;
    }
}

struct SceneListFixture : ::testing::Test {
    std::filesystem::path dir;
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("lipstick-scenelist-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    void Write(const std::string& rel, const std::string& text) {
        std::filesystem::create_directories((dir / rel).parent_path());
        std::ofstream(dir / rel, std::ios::binary | std::ios::trunc) << text;
    }
    int Run(bool check) {
        RunOptions o;
        o.assetDir = dir;
        o.checkScenes = check;
        o.headless = true;
        o.frames = 2;
        o.userDir = (dir / "user").string();
        return RunApp(o);
    }
};

TEST_F(SceneListFixture, ABuildWithoutAUsableSceneListFailsTheCheckAndDoesNotStart) {
    struct Case {
        const char* what;
        std::function<void(SceneListFixture&)> make;
        bool starts;  // the first scene can still be found
    } cases[] = {
        {"no scenes folder", [](auto& f) { std::filesystem::create_directories(f.dir / "templates"); }, false},
        {"no scene list", [](auto& f) { f.Write("scenes/Start.json", R"({"objects": []})"); }, false},
        {"not JSON", [](auto& f) { f.Write("scenes/scenes.json", R"({"scenes": [)"); }, false},
        {"an overflowing number", [](auto& f) { f.Write("scenes/scenes.json", R"({"scenes": 1e400})"); }, false},
        {"wrong shape", [](auto& f) { f.Write("scenes/scenes.json", R"(["Start"])"); }, false},
        {"an empty list", [](auto& f) { f.Write("scenes/scenes.json", R"({"scenes": []})"); }, false},
        {"the first scene has no file",
         [](auto& f) {
             f.Write("scenes/scenes.json", R"({"scenes": ["Gone"]})");
             f.Write("scenes/Start.json", R"({"objects": []})");
         },
         false},
        {"an entry that is not a name",
         [](auto& f) {
             f.Write("scenes/scenes.json", R"({"scenes": ["Start", 7]})");
             f.Write("scenes/Start.json", R"({"objects": []})");
         },
         true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        c.make(*this);
        EXPECT_EQ(Run(true), 1) << "--check-scenes passes";
        EXPECT_EQ(Run(false), c.starts ? 0 : 1);
    }

    // And the sound build passes both. It holds what the game loads by name, which the check also wants.
    std::filesystem::remove_all(dir);
    Write("scenes/scenes.json", R"({"scenes": ["Start", "Game"]})");
    Write("scenes/Start.json", R"({"objects": [{"name": "Here"}]})");
    Write("scenes/Game.json", R"({"objects": []})");
    Write("templates/InAppReview.json", R"({"objects": [{"name": "InAppReview"}]})");
    EXPECT_EQ(Run(true), 0);
    EXPECT_EQ(Run(false), 0);
}

}  // namespace
