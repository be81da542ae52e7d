/*
 * Pins down how GameData reads and writes saved progress, through an in-memory store that each
 * test gets fresh. The tests cover the defaults of an empty store, the single balance behind gold
 * and coins, and the exact stored values that flags and switches recognise. Saved games depend on
 * these values, so changing one changes how existing saves are read.
 */
#include <gtest/gtest.h>

#include "game/GameData.h"
#include "platform/core/SettingsStore.h"

using namespace lip;

namespace {

struct GameDataTest : ::testing::Test {
    std::unique_ptr<SettingsStore> store = SettingsStore::InMemory();
    void SetUp() override { Prefs::Use(store.get()); }
    // Prefs is detached here, before the fixture's members are destroyed, so it is not left
    // pointing at a dead store.
    void TearDown() override { Prefs::Use(nullptr); }
};

TEST_F(GameDataTest, AFreshStoreReadsEveryDefault) {
    EXPECT_EQ(GameData::GetCoins(), 0);
    EXPECT_EQ(GameData::GetLevel(), 1);
    EXPECT_EQ(GameData::GetGlobalLevel(), 1);
    EXPECT_EQ(GameData::GetPlayerRank(), 8592);
    EXPECT_EQ(GameData::GetMiniLevel(), 1);
    EXPECT_EQ(GameData::GetGlobalMiniLevel(), 1);
    EXPECT_FLOAT_EQ(Prefs::GetFloat(GameKeys::GiftValue, 0.0f), 0.0f);
    EXPECT_EQ(Prefs::GetInt(GameKeys::UserAge, GameKeys::DefaultUserAge), 22);
    EXPECT_FALSE(GameData::IsUserCancelReward());
    for (const char* flag : {GameKeys::IsRated, GameKeys::IsLoaded}) EXPECT_FALSE(GameData::IntFlag(flag)) << flag;
    for (const char* flag : {GameKeys::IsRewardedForYouTube, GameKeys::IsSubscribeChannel})
        EXPECT_FALSE(GameData::StringFlag(flag)) << flag;
    for (const char* sw : {GameKeys::Sound, GameKeys::Music, GameKeys::Vibration}) EXPECT_TRUE(GameData::SwitchIsOn(sw)) << sw;
    EXPECT_TRUE(store->All().empty()) << "reading writes nothing";
}

TEST_F(GameDataTest, GoldAndCoinsShareOneBalance) {
    GameData::SetCurrency(eCurrencyType::gold, 75);
    EXPECT_EQ(GameData::GetCoins(), 75);
    EXPECT_EQ(GameData::GetCurrency(eCurrencyType::coins), 75);
    GameData::SetCoins(-5);
    EXPECT_EQ(GameData::GetCurrency(eCurrencyType::gold), -5) << "no clamping";
}

// The two string encodings are not mirror images: a flag is set only by "true", a switch is off
// only by "OFF", and case matters in both. So "True" gives an unset flag but a switch that is on,
// and "off" leaves the switch on.
TEST_F(GameDataTest, FlagAndSwitchEncodingsAreExact) {
    struct Case {
        const char* stored;
        bool stringFlag;
        bool switchOn;
    } cases[] = {{"true", true, true}, {"True", false, true}, {"1", false, true},     {"", false, true},
                 {"OFF", false, false}, {"off", false, true}, {"ON", false, true}};
    for (auto& c : cases) {
        Prefs::SetString("K", c.stored);
        EXPECT_EQ(GameData::StringFlag("K"), c.stringFlag) << c.stored;
        EXPECT_EQ(GameData::SwitchIsOn("K"), c.switchOn) << c.stored;
    }
    struct IntCase {
        int stored;
        bool set;
    } ints[] = {{1, true}, {0, false}, {2, false}, {-1, false}};
    // Integer flags are not tested for being nonzero: only 1 sets them, so 2 and -1 read as unset.
    for (auto& c : ints) {
        Prefs::SetInt("I", c.stored);
        EXPECT_EQ(GameData::IntFlag("I"), c.set) << c.stored;
    }
    GameData::SetIsUserCancelRewardTo("true");
    EXPECT_TRUE(GameData::IsUserCancelReward());
}

}  // namespace
