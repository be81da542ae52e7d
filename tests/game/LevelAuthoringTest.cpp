/*
 * Takes one hand-written JSON level through what its author would do with it: check it, play it,
 * run it headless and edit it while it runs. Two routes are used. The built program is started
 * through a shell, which gives its exit code and printed text, while a Harness runs the engine
 * inside the test process, where scene objects can be inspected. Faulty or edited variants are
 * made by parsing the guide's level afresh, changing the document in memory and saving it to a
 * temporary file. Tests that load a scene in process first reset statics and set the level,
 * because statics outlive a single test.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "game/Autopilot.h"
#include "game/GameData.h"
#include "game/GameManager.h"
#include "platform/app/SceneWatcher.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneLibrary.h"
#include "rewards/LevelCompleted.h"
#include "runner/Player.h"
#include "services/VexoBridge.h"
#include "support/Harness.h"

using namespace lip;
using lip::test::Harness;

namespace {

namespace fs = std::filesystem;

// The level file docs/level-authoring.md walks through.
const fs::path kGuideLevel = fs::path(LIPSTICK_SOURCE_DIR) / "docs" / "examples" / "minimal-level.json";

// The exit code stays -1 when the program could not be started or was ended by a signal, so
// neither case can pass for the 0 or 1 that the tests expect.
struct Outcome {
    int exitCode = -1;
    std::string output;
};

// Standard output, with the errors too unless only the output is wanted (a document it prints).
Outcome Lipstick(const std::string& args, bool withErrors = true) {
    Outcome r;
    // The shell splits this line, so a caller must quote a path that may hold spaces.
    const std::string cmd = std::string(LIPSTICK_EXE) + " " + args + (withErrors ? " 2>&1" : "");
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return r;
    // The buffer size does not limit line length: fgets returns a longer line in pieces, and
    // appending them restores it. Reading to the end before pclose also keeps the child from
    // blocking on a full pipe.
    char buf[4096];
    while (fgets(buf, sizeof buf, pipe)) r.output += buf;
    const int status = pclose(pipe);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Each call parses the file again, so a change made to one document cannot leak into the next
// case. A missing or malformed file makes parse throw, which fails the test.
Json ReadGuideLevel() {
    std::ifstream in(kGuideLevel);
    return Json::parse(in);
}

std::string Join(const std::vector<std::string>& lines) {
    std::string all;
    for (const auto& l : lines) all += l + "\n";
    return all;
}

// Returns a reference into the document, so assigning through it edits the level itself. Only
// direct children are searched and the first match wins. Throwing on a missing name makes a
// renamed object in the guide's level fail the test instead of leaving the edit without effect.
Json& Child(Json& parent, const std::string& name) {
    for (Json& c : parent["children"])
        if (c.value("name", "") == name) return c;
    throw std::runtime_error("no child " + name);
}

Json& Root(Json& doc, const std::string& name) {
    for (Json& o : doc["objects"])
        if (o.value("name", "") == name) return o;
    throw std::runtime_error("no root " + name);
}

TEST(LevelAuthoringTest, GuideLevelPassesTheFileCheck) {
    const Outcome r = Lipstick("--check-scenes --scene-file " + kGuideLevel.string());
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("minimal-level.json is valid"), std::string::npos) << r.output;
}

// The JSON catalogue carries what the Markdown one shows, for tools: kinds, defaults, meanings, methods.
TEST(LevelAuthoringTest, DescribeJsonListsFieldsWithKindDefaultAndMeaning) {
    // Errors are left out here because a single log line mixed into the output would make it
    // unparsable as JSON.
    const Outcome r = Lipstick("--describe json", false);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const Json doc = Json::parse(r.output);
    const Json* manager = nullptr;
    for (const Json& t : doc["types"])
        if (t["name"] == "GameManager") manager = &t;
    ASSERT_NE(manager, nullptr);
    const Json* mode = nullptr;
    for (const Json& f : (*manager)["fields"])
        if (f["name"] == "modeindex") mode = &f;
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ((*mode)["kind"], "int");
    EXPECT_EQ((*mode)["default"], 0);
    EXPECT_NE((*mode)["meaning"].get<std::string>().find("mode 3"), std::string::npos);
    EXPECT_NE(std::find((*manager)["methods"].begin(), (*manager)["methods"].end(), "TapToPlay()"),
              (*manager)["methods"].end());
    for (const Json& t : doc["types"]) EXPECT_NE(t["name"], "Transform") << "the Transform is implicit in files";
}

// The guide's level is complete: the autopilot taps to play, gathers the lipsticks, reaches the mountain, and the
// level-complete page moves on to the same file again, not to a shipped scene.
TEST(LevelAuthoringTest, AutopilotFinishesTheGuideLevelAndItPlaysAgainFromItsFile) {
    VexoBridge::ResetStatics();
    GameManager::rateCount = 0;
    Harness h;
    GameData::SetLevel(1);
    GameData::SetGlobalLevel(1);
    ASSERT_TRUE(h.LoadSceneFile(kGuideLevel));
    Autopilot pilot;
    // The autopilot is hooked into the engine's stepping, so the loops below just step and check.
    h.engine().beforeInput = [&](int64_t frame) { pilot.Apply(frame, h.input()); };
    h.Step();
    // The Ref turns false once this manager is destroyed, which is how the reload is detected
    // further down. Comparing raw pointers would not do, as a new manager can be given the old
    // one's address.
    Ref<GameManager> first(GameManager::instance);
    ASSERT_TRUE(first);
    size_t peakChain = 0;
    // The bound of 3600 frames turns a level that never ends into a failure at the assertion after
    // the loop, not a hang.
    for (int f = 0; f < 60 * 60 && !first->levelCompletedPage->gameObject()->activeInHierarchy(); ++f) {
        h.Step();
        peakChain = std::max(peakChain, first->CurrentPlayer->collectedItems.size());
        ASSERT_FALSE(first->CurrentPlayer->die) << "the autopilot died at frame " << f;
    }
    ASSERT_TRUE(first->levelCompletedPage->gameObject()->activeInHierarchy()) << "the level did not finish";
    EXPECT_GE(peakChain, 5u);
    EXPECT_EQ(GameData::GetGlobalLevel(), 2);

    // The autopilot is still hooked in and moves on from the page. The loop stops as soon as the
    // old manager is gone, and the extra step gives the new scene a frame before its state is
    // read.
    for (int f = 0; f < 60 * 15 && first; ++f) h.Step();
    h.Step();
    ASSERT_FALSE(first) << "the level was not loaded again";
    ASSERT_NE(GameManager::instance, nullptr);
    EXPECT_EQ(fs::path(h.world().activeScene().path), kGuideLevel);
    EXPECT_EQ(h.world().activeScene().name, "MyFirstLevel");
    // The one-level list wraps back to its only level.
    EXPECT_TRUE(GameManager::instance->levels[1]->activeSelf());
}

// Each fault an author is likely to make, one file each: the file check names it, says how to fix it, exits 1.
TEST(LevelAuthoringTest, BrokenAuthoredFilesFailTheCheckEachWithItsOwnMessage) {
    // One fault: its name, which also names the temporary file, an edit applied to a fresh
    // document, and a piece of the message that must appear.
    struct Case {
        const char* what;
        std::function<void(Json&)> breakIt;
        const char* expected;
    } cases[] = {
        {"misspelt button method",
         [](Json& d) { Child(Root(d, "Canvas"), "ButtonTapToPlay")["components"][2]["onClick"][0]["method"] = "TapToPaly"; },
         "Button: onClick calls TapToPaly, which nothing on \"GameManager\" has; its methods are TapToPlay,"},
        {"one-entry level list",
         [](Json& d) { Root(d, "GameManager")["components"][0]["levels"] = Json::array({10}); },
         "GameManager: \"levels\" has 1 entry, but the game plays entries 1 and on"},
        {"level without an end",
         [](Json& d) {
             // A reference to the level's own array. The children to keep are collected separately
             // and assigned back at the end, since erasing while looping would invalidate the
             // iteration. Both the mountain and the EndPoint object are dropped.
             Json& kids = Root(d, "Level1")["children"];
             Json kept = Json::array();
             for (Json& c : kids)
                 if (c.value("template", "") != "Mountain" && c.value("name", "") != "EndPoint") kept.push_back(c);
             kids = kept;
         },
         "level root \"Level1\" has no end construction, so the level never finishes"},
        {"end marker that is no trigger",
         [](Json& d) { Child(Root(d, "Level1"), "TrackEnd")["components"][0]["isTrigger"] = false; },
         "object \"Level1/TrackEnd\": an end marker needs a collider with \"isTrigger\": true"},
        {"runner that cannot collect",
         [](Json& d) { Root(d, "GameManager")["components"][0].erase("modeindex"); },
         "GameManager: \"modeindex\" is 0, and the runner collects lipsticks only in mode 3: set \"modeindex\": 3"},
        {"unknown component type",
         [](Json& d) { Root(d, "Main Camera")["components"].push_back({{"type", "BoxColider"}}); },
         "unknown component type \"BoxColider\"; did you mean BoxCollider"},
    };
    Harness h;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Json doc = ReadGuideLevel();
        c.breakIt(doc);
        const fs::path file = h.WriteTemp(std::string(c.what) + ".json", doc.dump(1));
        // The same text is looked for twice: first in the messages returned in process, then in
        // what the program prints, where the exit code is checked as well.
        const std::string found = Join(h.engine().scenes().Check(file, false));
        EXPECT_NE(found.find(c.expected), std::string::npos) << found;
        // The quotes are needed because case names such as "level without an end" put spaces in
        // the path.
        const Outcome r = Lipstick("--check-scenes --scene-file '" + file.string() + "'");
        EXPECT_EQ(r.exitCode, 1) << r.output;
        EXPECT_NE(r.output.find(c.expected), std::string::npos) << r.output;
    }
}

// A headless run plays on past a load error with defaults, but must not report success to the designer's script.
TEST(LevelAuthoringTest, HeadlessRunOfAFileWithLoadErrorsPlaysOnAndExitsOne) {
    Harness h;
    // Writing an empty file creates the folder around it, and its parent path then serves as the
    // user folder for both runs.
    const fs::path user = h.WriteTemp("user/.keep", "").parent_path();
    Json doc = ReadGuideLevel();
    Root(doc, "Main Camera")["components"].push_back({{"type", "BoxColider"}});
    const fs::path broken = h.WriteTemp("broken-level.json", doc.dump(1));
    const std::string run = "--headless --nosound --frames 30 --user-dir '" + user.string() + "' --scene-file ";
    const Outcome bad = Lipstick(run + "'" + broken.string() + "'");
    EXPECT_EQ(bad.exitCode, 1) << bad.output;
    EXPECT_NE(bad.output.find("broken-level.json loaded with 1 error(s)"), std::string::npos) << bad.output;
    // The control run: the arguments are the same except for the scene file, so the exit code of 1
    // above comes from the broken level and not from the way it was run.
    const Outcome good = Lipstick(run + "'" + kGuideLevel.string() + "'");
    EXPECT_EQ(good.exitCode, 0) << good.output;
}

// Live reload: a lipstick moved in the file is where the file says on the next frame, the camera keeps its pose,
// and a file that does not parse leaves the running scene alone with the reason to show.
TEST(LevelAuthoringTest, WatchedFileReloadsBetweenFramesKeepingTheCameraAndSurvivesABrokenSave) {
    VexoBridge::ResetStatics();
    GameManager::rateCount = 0;
    Harness h;
    GameData::SetLevel(1);
    Json doc = ReadGuideLevel();
    const fs::path file = h.WriteTemp("level.json", doc.dump(1));
    ASSERT_TRUE(h.LoadSceneFile(file));
    h.Step(2);
    SceneWatcher watcher(h.engine());
    // The test passes the time to Poll itself and moves it forward by hand, so no real waiting is
    // needed.
    auto now = SceneWatcher::Clock::now();
    EXPECT_FALSE(watcher.Poll(now));  // starts watching
    EXPECT_NE(std::find(watcher.watched().begin(), watcher.watched().end(),
                        h.engine().assetDir() / "templates" / "Lipstick.json"),
              watcher.watched().end())
        << "the templates the scene builds are watched too";
    // Looks the object up on every call, because a reload replaces the scene's objects and a
    // stored pointer would be left dangling.
    auto firstLipstick = [&] { return h.world().Find("Level1/Lipsticks")->transform()->children().front(); };
    ASSERT_FLOAT_EQ(firstLipstick()->position().x, 0.0f);
    // This pose is set from code and not written to the file, so finding it again after the reload
    // shows that it was carried over.
    Camera::main()->transform()->SetPosition({1, 9, -4});

    auto save = [&](const std::string& text) {
        // The temporary stream closes at the end of this statement, so the text is on file before
        // the time is moved. In the other order the write would reset the time.
        std::ofstream(file, std::ios::trunc) << text;
        // File times can be coarse: make the change visible however fast the test runs.
        fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(2));
    };
    Child(Root(doc, "Level1"), "Lipsticks")["children"][0]["transform"]["position"] = {1.5, 0, 8};
    save(doc.dump(1));
    // The file has already changed, but 100 ms after the first poll is too early for another look.
    // The next poll comes a full kPollEvery after the first and sees the change.
    EXPECT_FALSE(watcher.Poll(now + std::chrono::milliseconds(100))) << "polled sooner than it should";
    now += SceneWatcher::kPollEvery;
    EXPECT_TRUE(watcher.Poll(now));
    h.Step();
    EXPECT_FLOAT_EQ(firstLipstick()->position().x, 1.5f);
    EXPECT_EQ(Camera::main()->transform()->position(), Vector3(1, 9, -4));
    EXPECT_EQ(watcher.error(), "");

    Ref<GameManager> running(GameManager::instance);
    // Cut off inside the array, so it cannot be parsed, like a file caught half-written.
    save("{\"objects\": [");
    now += SceneWatcher::kPollEvery;
    EXPECT_FALSE(watcher.Poll(now));
    h.Step();
    EXPECT_TRUE(running) << "a broken save replaced the running scene";
    EXPECT_TRUE(watcher.errorIsFatal());
    EXPECT_NE(watcher.error().find("level.json"), std::string::npos) << watcher.error();

    // A good save after the broken one must load again and clear the error, without a new watcher.
    save(doc.dump(1));
    now += SceneWatcher::kPollEvery;
    EXPECT_TRUE(watcher.Poll(now));
    EXPECT_EQ(watcher.error(), "");
}

}  // namespace
