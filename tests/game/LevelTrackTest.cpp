/*
 * Checks that a level root builds its course from a template when it is activated, not when the
 * scene loads. Each test gets a small asset folder of its own, written to the temporary directory,
 * and an engine pointed at it. The tests load the scene, activate one root, step a frame and
 * inspect that root's children or the log. One root names a template that exists and the other one
 * that does not, which covers both success and the reported error.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "game/LevelTrack.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/scene/SceneLibrary.h"
#include "support/Harness.h"

using namespace lip;
using lip::test::Harness;

namespace {

// An asset folder with one course template (two lipstick-like pieces under groups) and a scene of two level
// roots, inactive like the shipped ones: one names the course, the other a course that does not exist.
class LevelTrackTest : public ::testing::Test {
protected:
    static std::filesystem::path MakeAssets() {
        // The process id keeps test processes running at the same time from sharing, and deleting,
        // each other's folder.
        auto dir = std::filesystem::temp_directory_path() / ("lipstick-track-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "scenes");
        std::filesystem::create_directories(dir / "templates");
        std::ofstream(dir / "templates" / "Level1Course.json") << R"({"name": "Level1Course", "objects": [
          {"id": 1, "name": "Course", "children": [
            {"id": 2, "name": "Lipsticks", "children": [{"id": 3, "name": "A", "transform": {"position": [1, 0, 8]}},
                                                         {"id": 4, "name": "B", "transform": {"position": [0, 0, 9]}}]}]}]})";
        std::ofstream(dir / "scenes" / "Game.json") << R"({"name": "Game", "objects": [
          {"id": 10, "name": "Level1", "active": false, "components": [{"type": "LevelTrack", "track": "Level1Course"}],
           "children": [{"id": 11, "name": "TrackEnd"}]},
          {"id": 20, "name": "Level2", "active": false, "components": [{"type": "LevelTrack", "track": "Level9Course"}]}]})";
        return dir;
    }
    static EngineOptions Options(const std::filesystem::path& dir) {
        EngineOptions o;
        o.assetDir = dir;
        return o;
    }
    void TearDown() override {
        // With an error code, remove_all reports a failure without throwing, so trouble in the
        // cleanup does not fail a test.
        std::error_code ec;
        std::filesystem::remove_all(assets, ec);
    }

    // Goes through all objects of the scene because the level roots start inactive, and skips any
    // that have a parent. Call it again after a scene load, since earlier pointers belong to the
    // old scene.
    GameObject* Root(const std::string& name) {
        for (GameObject* go : h.world().activeScene().AllObjects())
            if (go->name == name && !go->transform()->parent()) return go;
        return nullptr;
    }

    // Must stay declared before the harness: members are initialised in order of declaration, and
    // the engine options need the folder that MakeAssets has written.
    std::filesystem::path assets = MakeAssets();
    Harness h{Options(assets)};
};

TEST_F(LevelTrackTest, BuildsItsCourseOnlyWhenItsLevelWakesAndForgetsTheTemplate) {
    ASSERT_TRUE(h.engine().LoadSceneNow("Game"));
    GameObject* level = Root("Level1");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->transform()->Find("Course"), nullptr) << "built before the level was chosen";

    level->SetActive(true);
    h.Step();
    Transform* course = level->transform()->Find("Course");
    ASSERT_NE(course, nullptr);
    Transform* b = level->transform()->Find("Course/Lipsticks/B");
    ASSERT_NE(b, nullptr);
    EXPECT_FLOAT_EQ(b->position().z, 9.0f);
    EXPECT_NE(level->transform()->Find("TrackEnd"), nullptr);

    // Waking again builds nothing more; the template is not kept once copied, so the next load reads it afresh.
    level->SetActive(false);
    // Switching off and on wakes the root a second time. The count below adds 1 per child named
    // Course, so a repeated build would give 2.
    level->SetActive(true);
    h.Step();
    int courses = 0;
    for (Transform* t : level->transform()->children()) courses += t->gameObject()->name == "Course";
    EXPECT_EQ(courses, 1);
    // The new version has a child C in place of Lipsticks, so finding Course/C after the next load
    // proves that the file was read again.
    std::ofstream(assets / "templates" / "Level1Course.json")
        << R"({"name": "Level1Course", "objects": [{"id": 1, "name": "Course", "children": [{"id": 2, "name": "C"}]}]})";
    ASSERT_TRUE(h.engine().LoadSceneNow("Game"));
    Root("Level1")->SetActive(true);
    h.Step();
    EXPECT_NE(Root("Level1")->transform()->Find("Course/C"), nullptr) << "an old copy of the template was kept";
    EXPECT_FALSE(h.log().Contains(LogLevel::Error, "LevelTrack"));
}

TEST_F(LevelTrackTest, AMissingCourseIsNamedWhenTheLevelWakesAndByTheSceneCheck) {
    ASSERT_TRUE(h.engine().LoadSceneNow("Game"));
    GameObject* level = Root("Level2");
    ASSERT_NE(level, nullptr);
    level->SetActive(true);
    h.Step();
    EXPECT_TRUE(h.log().Contains(LogLevel::Error, "LevelTrack: level \"Level2\" has no track: template \"Level9Course\""));
    EXPECT_TRUE(level->activeSelf()) << "the level stays, without its track";

    // Level1's template exists, so the check of the whole scene must give exactly one error, the
    // one for Level2. It reads the file and does not depend on which level was activated.
    const auto errors = h.engine().scenes().Check(assets / "scenes" / "Game.json", false);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Level2"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("\"Level9Course\" not found"), std::string::npos) << errors[0];
}

}  // namespace
