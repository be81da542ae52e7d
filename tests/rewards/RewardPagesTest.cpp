#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/GameData.h"
#include "game/GameManager.h"
#include "game/SoundManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SilentMixer.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/SettingsStore.h"
#include "platform/core/Transform.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "rewards/CurrencyAnimation.h"
#include "rewards/LevelCompleted.h"
#include "rewards/ResultPage.h"
#include "services/VexoBridge.h"
#include "platform/ui/RectTransform.h"
#include "support/Harness.h"

using namespace lip;
using lip::test::Harness;

namespace {

SilentMixer& Mixer() { return static_cast<SilentMixer&>(AudioMixer::Current()); }

class RewardsTest : public ::testing::Test {
protected:
    Harness h;

    // A coin batch of `coins` images flying to a counter at (500, 900).
    CurrencyAnimation* Batch(int coins, const std::string& name = "Batch") {
        GameObject* go = h.Create(name);
        auto* anim = go->AddComponent<CurrencyAnimation>();
        GameObject* counter = h.Create(name + "Counter");
        counter->transform()->SetPosition({500, 900, 0});
        anim->pointToGo = counter;
        for (int i = 0; i < coins; ++i) {
            GameObject* coin = h.Create(name + "Coin" + std::to_string(i), go);
            coin->SetActive(false);
            anim->listOfCurrencyImage.push_back(coin);
        }
        go->SetActive(false);
        return anim;
    }
    void Sounds(int pool) {
        GameObject* go = h.Create("SoundManager");
        go->SetActive(false);
        auto* sm = go->AddComponent<SoundManager>();
        sm->soundData = {{eSoundClipType::sell, AudioClip::CreateSilent("sell", 0.05f), 1.0f}};
        for (int i = 0; i < pool; ++i)
            sm->listOfAudioSource.push_back(h.Create("fx" + std::to_string(i), go)->AddComponent<AudioSource>());
        go->SetActive(true);
        Mixer().ClearEvents();
    }
    int SellPlays() {
        int n = 0;
        for (const auto& e : Mixer().plays()) n += e.clip == "sell";
        return n;
    }
};

TEST_F(RewardsTest, BatchFliesOneCoinPerFrameAndCreditsOnceWhenTheLastLands) {
    Sounds(12);
    CurrencyAnimation* anim = Batch(10);
    GameData::SetCoins(5);
    anim->StartAnimation(30, Vector3{100, 200, 0}, false);
    EXPECT_TRUE(anim->isPlaying);
    EXPECT_TRUE(anim->gameObject()->activeSelf());
    // A second start while it flies is refused, in both forms.
    GameObject* elsewhere = h.Create("Elsewhere");
    anim->StartAnimation(99, elsewhere, true);
    anim->StartAnimation(99, Vector3{0, 0, 0}, true);
    EXPECT_EQ(anim->expectedVal(), 30);

    h.Step(9);
    EXPECT_EQ(SellPlays(), 10);
    EXPECT_EQ(GameData::GetCoins(), 5);  // nothing before the last coin lands
    EXPECT_TRUE(anim->isPlaying);
    h.StepSeconds(0.35);
    EXPECT_EQ(GameData::GetCoins(), 35);
    EXPECT_FALSE(anim->isPlaying);
    EXPECT_FALSE(anim->gameObject()->activeSelf());
    for (const auto& coin : anim->listOfCurrencyImage) EXPECT_FALSE(coin->activeSelf());
    h.StepSeconds(1.0);
    EXPECT_EQ(GameData::GetCoins(), 35);
    EXPECT_EQ(SellPlays(), 10);

    // Free again: the next batch starts.
    anim->StartAnimation(1, elsewhere, false);
    EXPECT_TRUE(anim->isPlaying);
}

TEST_F(RewardsTest, RandomPlacementScattersWholeUnitsFromMinusFiveToNineteen) {
    CurrencyAnimation* anim = Batch(40);
    Time::SetTimeScale(0);  // coins are placed but do not fly yet
    anim->StartAnimation(1, Vector3{100, 200, 7}, true);
    h.Step(45);
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const auto& coin : anim->listOfCurrencyImage) {
        ASSERT_TRUE(coin->activeSelf());
        Vector3 p = coin->transform()->position();
        EXPECT_FLOAT_EQ(p.x, std::round(p.x));
        EXPECT_FLOAT_EQ(p.z, 7.0f);
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    EXPECT_GE(minX, 95.0f);
    EXPECT_LE(maxX, 119.0f);
    EXPECT_GE(minY, 195.0f);
    EXPECT_LE(maxY, 219.0f);
    EXPECT_GT(maxX - minX, 10.0f);  // really scattered
    Time::SetTimeScale(1);
}

// The page on its own (no game manager): money from the scene, coins from atPoint.
class LevelCompletedTest : public RewardsTest {
protected:
    LevelCompleted* page = nullptr;

    void Build(int money, float needleX) {
        GameObject* go = h.Create("LevelCompleted");
        go->SetActive(false);
        page = go->AddComponent<LevelCompleted>();
        page->currentMoney = money;
        GameObject* bar = h.Create("Bar", go);
        GameObject* needle = h.Create("Needle", bar);
        needle->transform()->SetLocalPosition({needleX, 0, 0});
        page->needle = needle->AddComponent<RectTransform>();
        struct Zone { const char* name; float x; };
        for (Zone z : {Zone{"Point2", -100}, Zone{"Point3", 0}, Zone{"Point5", 100}, Zone{"Point7", 200}}) {
            GameObject* marker = h.Create(z.name, bar);
            marker->transform()->SetLocalPosition({z.x, 0, 0});
            page->xPoints.push_back(marker->AddComponent<RectTransform>());
        }
        page->buttonGet = h.Create("NoThanks", go);
        page->buttonClaim = h.Create("Claim", go);
        page->atPoint = h.Create("At", go);
        page->currencyAnimFinish = Batch(3, "Bonus");
        page->textCoins = h.Create("Coins", go)->AddComponent<Text>();
        page->textGetMoney = h.Create("Money", go)->AddComponent<Text>();
        go->SetActive(true);
        h.Step();
    }
};

TEST_F(LevelCompletedTest, ClaimPaysTheBonusOfTheZoneUnderTheNeedleOnce) {
    struct Case { float needleX; int multiplier; };
    // Ties go to the earlier marker; a marker of another name counts as 2.
    for (Case c : {Case{90, 5}, Case{-10, 3}, Case{-60, 2}, Case{-50, 2}, Case{50, 3}, Case{190, 2}}) {
        GameData::SetCoins(0);
        Build(200, c.needleX);
        h.StepSeconds(LevelCompleted::kCountUpTime + 0.1);  // the amount counts up as the page opens
        EXPECT_EQ(page->textGetMoney->text, "200");
        page->ButtonClaim();
        EXPECT_EQ(page->rewardType(), "Claim2X");
        page->CallBackVideo();
        page->CallBackVideo();  // a second reward for the same claim pays nothing
        EXPECT_EQ(page->currentMoney, 200 * (c.multiplier - 1)) << "needle at " << c.needleX;
        EXPECT_FALSE(page->buttonClaim->activeSelf());
        EXPECT_FALSE(page->buttonGet->activeSelf());
        h.StepSeconds(0.5);
        EXPECT_EQ(GameData::GetCoins(), 200 * (c.multiplier - 1)) << "needle at " << c.needleX;
        EXPECT_EQ(page->textCoins->text, std::to_string(GameData::GetCoins()));
        page->gameObject()->SetActive(false);
        h.world().Destroy(page->gameObject());
        h.Step();
    }
}

TEST_F(LevelCompletedTest, NoThanksAppearsAfterThreeSecondsUnlessAClaimWasPaid) {
    GameData::SetCoins(7);
    Build(50, 0);
    EXPECT_FALSE(page->buttonGet->activeSelf());
    h.StepSeconds(2.9);
    EXPECT_FALSE(page->buttonGet->activeSelf());
    h.StepSeconds(0.2);
    EXPECT_TRUE(page->buttonGet->activeSelf());
    page->ButtonGetOnly();  // continues without paying
    h.StepSeconds(1.0);
    EXPECT_EQ(GameData::GetCoins(), 7);

    h.world().Destroy(page->gameObject());
    h.Step();
    Build(50, 0);
    h.StepSeconds(1.0);
    page->ButtonClaim();
    page->CallBackVideo();
    h.StepSeconds(3.0);
    EXPECT_FALSE(page->buttonGet->activeSelf());

    // A reward with no claim waiting is ignored.
    int coins = GameData::GetCoins();
    page->CallBackVideo();
    h.StepSeconds(1.0);
    EXPECT_EQ(GameData::GetCoins(), coins);
}

TEST_F(LevelCompletedTest, ZeroMoneyClaimStillContinues) {
    // With a game manager the page takes its money, and continuing reloads the level scene.
    ASSERT_TRUE(h.LoadSceneText(R"({"name": "Game", "objects": [
      {"id": 1, "name": "GameManager", "components": [{"type": "GameManager", "levelCompletedPage": 2}]},
      {"id": 2, "name": "LevelCompleted", "active": false, "components": [{"type": "LevelCompleted"}]}]})"));
    h.Step();
    GameManager::instance->currentMoney = 0;
    GameData::SetLevel(1);
    auto* pg = h.world().FindObjectOfType<LevelCompleted>(true);
    pg->gameObject()->SetActive(true);
    h.Step();
    pg->ButtonClaim();
    pg->CallBackVideo();
    EXPECT_EQ(pg->currentMoney, 0);
    Ref<LevelCompleted> before(pg);
    h.StepSeconds(1.3);
    EXPECT_FALSE(before);  // the scene was reloaded
    EXPECT_NE(GameManager::instance, nullptr);
}

class ResultPageTest : public RewardsTest {
protected:
    ResultPage* page = nullptr;
    void Build() {
        GameObject* go = h.Create("ResultPage");
        go->SetActive(false);
        page = go->AddComponent<ResultPage>();
        page->giftbar = h.Create("Bar", go)->AddComponent<Image>();
        page->textBarPercentage = h.Create("Percent", go)->AddComponent<Text>();
        page->textDefaultMoney = h.Create("Default", go)->AddComponent<Text>();
        page->textBonusMoney = h.Create("Bonus", go)->AddComponent<Text>();
        page->claim1XStartPoint = h.Create("From1X", go);
        page->claim2XStartPoint = h.Create("From2X", go);
        page->claim2XStartPoint->transform()->SetPosition({300, 400, 0});
        page->currencyAnimation = Batch(2, "Gift");
    }
};

TEST_F(ResultPageTest, GiftAmountsKeepTheirWidth) {
    Build();
    struct Case { int money; const char* shown; const char* bonus; };
    for (Case c : {Case{49, "049", "098"}, Case{50, "050", "100"}, Case{5, "05", "010"}, Case{100, "100", "200"}}) {
        page->SetGiftAmount(20, c.money);
        EXPECT_EQ(page->textDefaultMoney->text, c.shown);
        EXPECT_EQ(page->textBonusMoney->text, c.bonus);
    }
}

TEST_F(ResultPageTest, BarFillsInAboutTwoSecondsAndStoresTheFillUnclamped) {
    ASSERT_TRUE(h.LoadSceneText(R"({"name": "Game", "objects": [{"id": 1, "name": "Holder"}]})"));
    Prefs::SetFloat(GameKeys::GiftValue, 0.9f);
    ResultPage::GrantLevelGift();
    Build();
    page->gameObject()->SetActive(true);
    h.Step();
    EXPECT_FLOAT_EQ(page->lastFillAmount(), 0.9f);
    h.StepSeconds(1.0);
    EXPECT_FALSE(page->isFinishedGiftBar());
    h.StepSeconds(1.1);
    EXPECT_TRUE(page->isFinishedGiftBar());
    EXPECT_EQ(page->textBarPercentage->text, "100%");
    EXPECT_FLOAT_EQ(Prefs::GetFloat(GameKeys::GiftValue), 1.1f);
    EXPECT_EQ(page->textDefaultMoney->text, std::to_string(ResultPage::kFullBarMoney));

    // A full bar: the big gift, doubled through a rewarded video; the bar starts again from what ran over, and
    // the page closes 1 s after the coins land.
    GameData::SetCoins(0);
    page->ButtonClaim(2);
    EXPECT_EQ(page->claimType(), "");  // nothing paid before the video ends
    VexoBridge::CallBackRewarded();
    page->ButtonClaim(1);  // one claim per level
    EXPECT_EQ(page->claimType(), "2X");
    EXPECT_EQ(page->currencyAnimation->startFrom, (Vector3{300, 400, 0}));
    EXPECT_NEAR(Prefs::GetFloat(GameKeys::GiftValue), 0.1f, 1e-6f);
    h.StepSeconds(0.4);
    EXPECT_EQ(GameData::GetCoins(), 2 * ResultPage::kFullBarMoney);
    Ref<ResultPage> ref(page);
    ASSERT_TRUE(ref);
    EXPECT_TRUE(page->gameObject()->activeSelf());
    h.StepSeconds(1.1);
    EXPECT_FALSE(ref);  // closed, and the scene was loaded again
    EXPECT_EQ(h.world().activeScene().name, "Game");
    VexoBridge::ResetStatics();
}

TEST_F(ResultPageTest, ClaimBelowAFullBarReloadsTheScene) {
    ASSERT_TRUE(h.LoadSceneText(R"({"name": "Game", "objects": [{"id": 1, "name": "Holder"}]})"));
    ResultPage::GrantLevelGift();
    Build();
    page->gameObject()->SetActive(true);
    h.StepSeconds(2.2);
    EXPECT_FLOAT_EQ(Prefs::GetFloat(GameKeys::GiftValue), 0.2f);
    page->ButtonClaim(1);
    Ref<ResultPage> ref(page);
    h.StepSeconds(1.5);
    EXPECT_EQ(GameData::GetCoins(), 100);
    EXPECT_FALSE(ref);  // the scene was reloaded by name
    EXPECT_EQ(h.world().activeScene().name, "Game");
}

TEST_F(ResultPageTest, TwoVisitsAfterOneLevelPayOnceAndNoLevelPaysNothing) {
    ASSERT_TRUE(h.LoadSceneText(R"({"name": "Game", "objects": [{"id": 1, "name": "Holder"}]})"));
    GameData::SetCoins(0);
    // No level completed: the page shows the bar, does not fill it, and offers nothing.
    Build();
    page->Open();
    h.StepSeconds(2.5);
    EXPECT_FLOAT_EQ(Prefs::GetFloat(GameKeys::GiftValue, 0.0f), 0.0f);
    EXPECT_FALSE(page->claim1XStartPoint->activeSelf());
    page->ButtonClaim(1);
    page->ButtonClaim(2);
    VexoBridge::CallBackRewarded();
    page->ButtonClose();
    h.StepSeconds(1.0);
    EXPECT_EQ(GameData::GetCoins(), 0);

    // One level: the first visit fills the bar and is left without a claim; the second pays; a third has nothing.
    ResultPage::GrantLevelGift();
    page->Open();
    h.StepSeconds(2.5);
    EXPECT_FLOAT_EQ(Prefs::GetFloat(GameKeys::GiftValue), 0.2f);
    EXPECT_TRUE(page->claim1XStartPoint->activeSelf());
    page->ButtonClose();
    EXPECT_FALSE(page->gameObject()->activeSelf());
    page->Open();
    h.StepSeconds(2.5);
    EXPECT_FLOAT_EQ(Prefs::GetFloat(GameKeys::GiftValue), 0.2f);  // filled once per level
    page->ButtonClaim(1);
    Ref<ResultPage> ref(page);
    h.StepSeconds(1.5);
    EXPECT_EQ(GameData::GetCoins(), 100);
    EXPECT_FALSE(ref);  // the scene was reloaded by name
    EXPECT_EQ(h.world().activeScene().name, "Game");

    Build();
    page->Open();
    h.StepSeconds(2.5);
    EXPECT_FALSE(page->claim2XStartPoint->activeSelf());
    page->ButtonClaim(2);
    VexoBridge::CallBackRewarded();
    page->ButtonClaim(1);
    h.StepSeconds(1.5);
    EXPECT_EQ(GameData::GetCoins(), 100);
    EXPECT_FLOAT_EQ(Prefs::GetFloat(GameKeys::GiftValue), 0.2f);
    VexoBridge::ResetStatics();
}

// The shipped page: the needle swings across the five zones, and the multiple it reads is where it stopped.
TEST_F(RewardsTest, ShippedPageReadsTheZoneUnderItsSwingingNeedle) {
    ASSERT_TRUE(h.LoadSceneText(R"({"name": "Pages", "objects": [
      {"id": 1, "name": "Canvas", "components": [{"type": "Canvas"}, {"type": "RectTransform"}],
       "children": [{"id": 2, "template": "LevelCompletePage"}]}]})"));
    auto* page = h.world().FindObjectOfType<LevelCompleted>(true);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->xPoints.size(), 5u);
    for (const auto& p : page->xPoints)
        EXPECT_EQ(p->transform()->localPosition().x, p->anchoredPosition().x) << p->gameObject()->name;
    page->gameObject()->SetActive(true);
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 100; ++i) {
        h.Step();
        float x = page->needle->transform()->localPosition().x;
        lo = std::min(lo, x), hi = std::max(hi, x);
    }
    EXPECT_LT(lo, -336.0f);
    EXPECT_GT(hi, 336.0f);
    // The swing is a 1.6 s loop from -400: a quarter in, it crosses the middle zone.
    h.StepSeconds(1.6 - std::fmod(h.engine().clock().time(), 1.6) + 0.4);
    EXPECT_EQ(page->GetClaimPoint(), 5);
    float stopped = page->needle->transform()->localPosition().x;
    h.StepSeconds(0.3);
    EXPECT_EQ(page->needle->transform()->localPosition().x, stopped);
}

// The shipped scene's coin images are widgets that have never been active when a fresh scene's first batch
// starts: each must start where the batch put it, with its scatter, not where the scene file laid it out.
TEST_F(RewardsTest, FirstBatchOfAFreshSceneStartsAtItsPointWithTheScatter) {
    VexoBridge::ResetStatics();
    GameData::SetLevel(1);
    ASSERT_TRUE(h.engine().LoadSceneNow("Game"));
    h.Step();
    GameManager* gm = GameManager::instance;
    ASSERT_NE(gm, nullptr);
    for (CurrencyAnimation* batch : {gm->currencyAnimFinish.Get(), gm->listOfCurrencyAnimSale[0].Get()}) {
        ASSERT_NE(batch, nullptr);
        const Vector3 from{300, 400, 0};
        const Vector3 to = batch->pointToGo->transform()->position();
        std::vector<Vector3> firstSeen(batch->listOfCurrencyImage.size(), Vector3{-1e9f, 0, 0});
        auto note = [&] {
            for (size_t i = 0; i < firstSeen.size(); ++i) {
                GameObject* coin = batch->listOfCurrencyImage[i].Get();
                ASSERT_NE(coin->GetComponent<RectTransform>(), nullptr);
                if (firstSeen[i].x == -1e9f && coin->activeSelf()) firstSeen[i] = coin->transform()->position();
            }
        };
        batch->StartAnimation(50, from, true);
        note();
        const Vector3 first = firstSeen[0];
        EXPECT_GE(first.x - from.x, -5.0f);
        EXPECT_LT(first.x - from.x, 20.0f);
        EXPECT_GE(first.y - from.y, -5.0f);
        EXPECT_LT(first.y - from.y, 20.0f);
        for (int f = 0; f < 30 && batch->isPlaying; ++f) {
            h.Step();
            note();
        }
        // Each later coin is seen after its first frame of flight: still much nearer its start than the counter.
        for (size_t i = 0; i < firstSeen.size(); ++i)
            EXPECT_LT((firstSeen[i] - from).Magnitude(), (firstSeen[i] - to).Magnitude() * 0.5f) << "coin " << i;
    }
    VexoBridge::ResetStatics();
}

}  // namespace
