#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/core/Engine.h"
#include "platform/scene/SceneLibrary.h"
#include "support/Harness.h"

using namespace lip;
using lip::test::Harness;

namespace {

std::string Join(const std::vector<std::string>& lines) {
    std::string all;
    for (const auto& l : lines) all += l + "\n";
    return all;
}

// The shipped content passes the checks the scene checker runs: every file, every button's method, the sound
// manager's tables, and every resource the code loads by name.
TEST(SceneChecksTest, ShippedContentPassesEveryCheck) {
    Harness h;
    std::vector<std::string> notes;
    EXPECT_EQ(Join(h.engine().scenes().CheckAll()), "");
    EXPECT_EQ(Join(h.engine().scenes().CheckNeeds(&notes)), "");
}

// Faults the loader alone lets through: a button bound to a method nothing has, a sound manager short of clips,
// and a resource the code loads by name that no asset provides.
TEST(SceneChecksTest, CatchesUnboundButtonsSilentKindsAndMissingNamedResources) {
    const auto dir = std::filesystem::temp_directory_path() / ("lipstick-checks-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "scenes");
    std::filesystem::create_directories(dir / "templates");
    {
        Harness shipped;
        std::filesystem::create_directory_symlink(shipped.engine().assetDir() / "sounds", dir / "sounds");
    }
    std::ofstream(dir / "scenes" / "scenes.json") << R"({"scenes": ["Bad"]})";
    std::ofstream(dir / "scenes" / "Bad.json") << R"({"name": "Bad", "objects": [
      {"id": 1, "name": "GameManager", "components": [{"type": "GameManager"}]},
      {"id": 2, "name": "Play", "components": [{"type": "RectTransform"}, {"type": "Button", "onClick": [
        {"target": 1, "method": "TapToPlay"}, {"target": 1, "method": "TapToPaly"}]}]},
      {"id": 3, "name": "Sounds", "components": [{"type": "SoundManager", "bg1": "music1",
        "soundData": [{"clipType": "sell", "clip": "sell"}]}]}]})";
    EngineOptions options;
    options.assetDir = dir;
    {
        Harness h(options);
        const std::string all = Join(h.engine().scenes().CheckAll());
        EXPECT_NE(all.find("object \"Play\": Button: onClick calls TapToPaly, which nothing on \"GameManager\" has"),
                  std::string::npos) << all;
        EXPECT_EQ(all.find("calls TapToPlay"), std::string::npos) << all;
        EXPECT_NE(all.find("SoundManager: a music track (bg1, bg2) is missing"), std::string::npos) << all;
        EXPECT_NE(all.find("SoundManager: no clip in soundData for \"girlkiss\""), std::string::npos) << all;
        EXPECT_EQ(all.find("for \"sell\""), std::string::npos) << all;

        std::vector<std::string> notes;
        const std::string needs = Join(h.engine().scenes().CheckNeeds(&notes));
        EXPECT_NE(needs.find("template \"InAppReview\", loaded by name in GameManager.cpp"), std::string::npos) << needs;
        EXPECT_NE(needs.find("scene \"Game\", loaded by name in SplashScreen.cpp"), std::string::npos) << needs;
        EXPECT_NE(Join(notes).find("scene \"MiniGame1Reward\""), std::string::npos);
        EXPECT_EQ(needs.find("MiniGame1Reward"), std::string::npos) << "an optional scene is only a note";
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
