/*
 * Checks that the widgets of the shipped scene fit on several screen shapes. For each device a set
 * of rules is derived: the screen, the safe area below a notch, and the strip covered by the
 * banner. The scene is then loaded at that size, brought into one state after another, and the
 * visible widgets are handed to CheckLayout, which returns a line of text per fault. A second test
 * feeds the checker a small page with known faults, so that an empty result from the first can be
 * believed. Screen size and safe area are global and have to be set before loading and reset
 * afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "game/GameData.h"
#include "game/GameManager.h"
#include "platform/ads/SimulatedAdNetwork.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Screen.h"
#include "platform/ui/LayoutCheck.h"
#include "rewards/LeaderboardStyle1.h"
#include "rewards/ResultPage.h"
#include "runner/FacialEnd.h"
#include "services/VexoBridge.h"
#include "support/Harness.h"

using namespace lip;
using lip::test::Harness;

namespace {

struct Device {
    int width, height;
    bool notch;
};

LayoutRules RulesFor(const Device& d) {
    LayoutRules rules;
    const float w = static_cast<float>(d.width), h = static_cast<float>(d.height);
    rules.screen = Rect(0, 0, w, h);
    // The coordinates start at the bottom, so a notch shortens the safe area from the top. A
    // height of 960 loses 60 and leaves 900; 2400 loses 150.
    const float inset = d.notch ? std::round(h / 16.0f) : 0.0f;
    rules.safeArea = Rect(0, 0, w, h - inset);
    // Taken from the ad network's own calculation, so the reserved strip follows the banner's
    // height at this width.
    const float bannerHeight = SimulatedAdNetwork::BannerHeight(w);
    rules.banner = Rect(0, 0, w, bannerHeight);  // the shipped banner sits at the bottom
    return rules;
}

std::string Describe(const Device& d) {
    return std::to_string(d.width) + "x" + std::to_string(d.height) + (d.notch ? " with a notch" : "");
}

std::string Join(const std::vector<std::string>& lines) {
    std::string all;
    for (const auto& l : lines) all += "  " + l + "\n";
    return all;
}

class ShippedLayoutTest : public ::testing::TestWithParam<Device> {
protected:
    void TearDown() override {
        Screen::Reset();
        VexoBridge::ResetStatics();
    }
};

// Every screen the shipped scene shows, at three phone and tablet shapes with and without a notch: the home
// screen, the run's HUD, each page on its own, and the face's counter over the HUD.
TEST_P(ShippedLayoutTest, EveryPageAndTheHudAreWholeClearAndApart) {
    const Device d = GetParam();
    const LayoutRules rules = RulesFor(d);
    VexoBridge::ResetStatics();
    Harness h;
    // Set before the scene loads, so that its canvas is laid out for this device from the first
    // frame.
    Screen::SetSize(d.width, d.height);
    Screen::SetSafeArea(rules.safeArea);
    GameData::SetLevel(3);  // a face level, so the face's counter is there too
    ASSERT_TRUE(h.engine().LoadSceneNow("Game"));
    h.Step(2);
    GameManager* gm = GameManager::instance;
    ASSERT_NE(gm, nullptr);
    GameObject* canvas = h.world().Find("Canvas");
    ASSERT_NE(canvas, nullptr);

    // Uses EXPECT, so one faulty page is reported with all its faults and the remaining pages are
    // still checked.
    auto check = [&](const std::string& screen, std::vector<GameObject*> roots) {
        const auto faults = CheckLayout(roots, rules);
        EXPECT_TRUE(faults.empty()) << screen << " at " << Describe(d) << ":\n" << Join(faults);
    };
    auto under = [&](const char* path) { return h.world().Find(std::string("Canvas/") + path); };

    check("the home screen", {canvas});

    gm->TapToPlay();
    // Hidden by hand, as the check is meant to see only what belongs to the run.
    under("ButtonTapToPlay")->SetActive(false);
    under("TopBar/GiftButton")->SetActive(false);
    h.Step(2);
    check("the run", {canvas});
    FacialEnd* face = FacialEnd::instance;
    ASSERT_NE(face, nullptr);
    face->textX->text = "84X";
    // The counter is checked together with the HUD and the top bar because overlaps are found only
    // among the roots passed in one call.
    check("the face's count over the HUD", {face->textX->gameObject(), under("HUD"), under("TopBar")});

    // The steering hint holds the game clock until the first touch; the pages below need it running.
    gm->handIcon->SetActive(false);
    Time::SetTimeScale(1);

    // Each page needs its own way of opening: some are just activated, others need an amount, a
    // gift or a rank first, so that their texts hold realistic, wide values.
    struct Page {
        const char* name;
        GameObject* root;
        std::function<void(GameObject*)> open;
    };
    auto* resultPage = h.world().FindObjectOfType<ResultPage>(true);
    ASSERT_NE(resultPage, nullptr);
    const std::vector<Page> pages = {
        {"SettingPage", gm->settingPage.Get(), [](GameObject* p) { p->SetActive(true); }},
        {"RetryAfterDeath", gm->CurrentPlayer->retryButton.Get(), [](GameObject* p) { p->SetActive(true); }},
        {"LevelCompleted", gm->levelCompletedPage->gameObject(), [&](GameObject* p) {
             gm->currentMoney = 7416;  // a wide amount
             p->SetActive(true);
         }},
        {"ResultPage", resultPage->gameObject(), [](GameObject* p) {
             // The gift is granted before the page opens, so that the page has something to show.
             ResultPage::GrantLevelGift();
             p->GetComponent<ResultPage>()->Open();
         }},
        {"Leaderboard", gm->leaderboardUi->gameObject(), [&](GameObject* p) {
             p->SetActive(true);
             // Filled only after the page is active; the call passes a rank of 8592 and a rise of
             // 84.
             gm->leaderboardUi->SetLeaderboard(8592, 84);
         }},
    };
    for (const Page& page : pages) {
        GameObject* root = page.root;
        ASSERT_NE(root, nullptr) << page.name;
        page.open(root);
        h.Step(60 * 4);  // buttons that show late are shown (frames: an ad may hold the game clock)
        // Guards the check that follows: a button that had not appeared yet would be left out of
        // the layout, and its faults would go unnoticed.
        if (std::string(page.name) == "Leaderboard") {
            EXPECT_TRUE(gm->leaderboardUi->nextButton->activeInHierarchy()) << "NEXT not shown yet";
        }
        if (std::string(page.name) == "LevelCompleted") {
            EXPECT_TRUE(gm->levelCompletedPage->buttonGet->activeInHierarchy()) << "no-thanks not shown yet";
        }
        check(std::string("the page \"") + page.name + "\"", {root});
        // Closed again so that the next page is opened and checked on its own.
        root->SetActive(false);
        h.Step();
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, ShippedLayoutTest,
                         ::testing::Values(Device{540, 960, false}, Device{540, 960, true}, Device{1080, 2400, false},
                                           Device{1080, 2400, true}, Device{768, 1024, false},
                                           Device{768, 1024, true}),
                         [](const ::testing::TestParamInfo<Device>& info) {
                             // Builds names such as "540x960Notch". gtest accepts only letters,
                             // digits and underscores here and needs each name to be unique, so
                             // the readable text of Describe(), which contains spaces, cannot be
                             // used.
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height) +
                                    (info.param.notch ? "Notch" : "");
                         });

// The check itself, on a small page with one fault of each kind.
TEST(LayoutCheckTest, CatchesOverlapsTheBannerTheNotchAndTheScreenEdge) {
    Harness h;
    Screen::SetSize(540, 960);
    Screen::SetSafeArea(Rect(0, 0, 540, 900));
    // Offsets count from the centre (270, 480). Amount spans x 170 to 370 and CoinIcon 150 to 230
    // at the same height, so they overlap. Next spans y 50 to 150 and reaches into the banner,
    // which ends at 84. Pause reaches y 930, past the safe limit of 900. Wide is 700 across on a
    // screen of 540. The rest must pass: Fine only touches the edge of Cover at y 440, Hidden
    // fills its own parent, and Behind lies wholly within Curtain.
    ASSERT_TRUE(h.LoadSceneText(R"({"name": "Page", "objects": [
      {"id": 1, "name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [540, 960]},
                                                  {"type": "RectTransform"}], "children": [
        {"id": 8, "name": "Backdrop", "components": [{"type": "RectTransform", "anchorMin": [0, 0],
          "anchorMax": [1, 1]}, {"type": "Image"}]},
        {"id": 2, "name": "Fine", "components": [{"type": "RectTransform", "sizeDelta": [200, 80],
          "anchoredPosition": [0, 0]}, {"type": "Text", "text": "fine"}]},
        {"id": 3, "name": "Amount", "components": [{"type": "RectTransform", "sizeDelta": [200, 80],
          "anchoredPosition": [0, 200]}, {"type": "Text", "text": "416"}]},
        {"id": 4, "name": "CoinIcon", "components": [{"type": "RectTransform", "sizeDelta": [80, 80],
          "anchoredPosition": [-80, 200]}, {"type": "Image", "sprite": "Coin"}]},
        {"id": 5, "name": "Next", "components": [{"type": "RectTransform", "sizeDelta": [300, 100],
          "anchoredPosition": [0, -380]}, {"type": "Image"}, {"type": "Button"}]},
        {"id": 6, "name": "Pause", "components": [{"type": "RectTransform", "sizeDelta": [100, 100],
          "anchoredPosition": [-200, 400]}, {"type": "Image"}, {"type": "Button"}]},
        {"id": 7, "name": "Wide", "components": [{"type": "RectTransform", "sizeDelta": [700, 80],
          "anchoredPosition": [0, -200]}, {"type": "Text", "text": "too wide"}]},
        {"id": 9, "name": "Cover", "components": [{"type": "RectTransform", "sizeDelta": [540, 120],
          "anchoredPosition": [0, -100]}, {"type": "Image"}], "children": [
          {"id": 10, "name": "Hidden", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1]},
                                                      {"type": "Image"}]}]},
        {"id": 11, "name": "Behind", "components": [{"type": "RectTransform", "sizeDelta": [100, 60],
          "anchoredPosition": [0, 300]}, {"type": "Text", "text": "behind"}]},
        {"id": 12, "name": "Curtain", "components": [{"type": "RectTransform", "sizeDelta": [400, 100],
          "anchoredPosition": [0, 300]}, {"type": "Image"}], "children": [
          {"id": 13, "name": "Fill", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1]},
                                                    {"type": "Image"}]}]}]}]})"));
    h.Step();
    LayoutRules rules;
    rules.screen = Rect(0, 0, 540, 960);
    rules.safeArea = Rect(0, 0, 540, 900);
    rules.banner = Rect(0, 0, 540, 84);
    const auto faults = CheckLayout({h.world().Find("Canvas")}, rules);
    const std::string all = Join(faults);
    struct Expect {
        const char* fault;
    };
    for (Expect e : {Expect{"text \"Canvas/Amount\" and icon \"Canvas/CoinIcon\" overlap"},
                     Expect{"button \"Canvas/Next\" is under the banner"},
                     Expect{"button \"Canvas/Pause\" is outside the safe area"},
                     Expect{"text \"Canvas/Wide\" is partly off the screen"}})
        EXPECT_NE(all.find(e.fault), std::string::npos) << e.fault << " not reported in:\n" << all;
    // The exact count matters as much as the messages: it shows that the harmless widgets raise no
    // false alarms.
    EXPECT_EQ(faults.size(), 4u) << all;
    EXPECT_EQ(all.find("Fine"), std::string::npos);
    EXPECT_EQ(all.find("Backdrop"), std::string::npos);  // a stretched backdrop holds widgets
    EXPECT_EQ(all.find("Behind"), std::string::npos);    // wholly behind an opaque panel drawn later
    // There is no fixture here to restore the global screen size and safe area, so the test does
    // it itself.
    Screen::Reset();
}

}  // namespace
