/*
 * Checks which clip, source and volume the SoundManager chooses, by reading the plays a silent
 * mixer records instead of listening to sound. Most tests build a manager with a music source, a
 * small effect pool and three sound entries, call it, then compare the recorded clip names in
 * order. The mixer is reached through a global accessor, so its record is cleared before each
 * test. The sound and music switches are stored preferences, which tests set before or after the
 * manager wakes to see when they take effect. The last test loads scenes from text instead, to see
 * what a second manager does.
 */
#include <gtest/gtest.h>

#include "game/GameData.h"
#include "game/SoundManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SilentMixer.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/SettingsStore.h"
#include "support/Harness.h"

using namespace lip;
using lip::test::Harness;

namespace {

// The cast is unchecked, so the current mixer must really be a SilentMixer whenever this is
// called.
SilentMixer& Mixer() { return static_cast<SilentMixer&>(AudioMixer::Current()); }

class SoundManagerTest : public ::testing::Test {
protected:
    Harness h;
    std::shared_ptr<AudioClip> bg1 = AudioClip::CreateSilent("bg1", 30);
    std::shared_ptr<AudioClip> bg2 = AudioClip::CreateSilent("bg2", 30);
    // Effects last half a second and music thirty, so stepping some frames can free an effect
    // source while a track is still running.
    std::shared_ptr<AudioClip> sell = AudioClip::CreateSilent("sell", 0.5f);
    std::shared_ptr<AudioClip> sellAlt = AudioClip::CreateSilent("sellAlt", 0.5f);
    std::shared_ptr<AudioClip> shade = AudioClip::CreateSilent("shade", 0.5f);

    void SetUp() override { Mixer().ClearEvents(); }

    // Builds the manager inactive so the store can be prepared before it wakes.
    SoundManager* Build(int poolSize, bool activate = true) {
        GameObject* go = h.Create("SoundManager");
        // Everything from here to the final activation is set while the object is inactive, so the
        // manager wakes with its sources, clips and entries already in place.
        go->SetActive(false);
        auto* music = h.Create("Music", go)->AddComponent<AudioSource>();
        music->loop = true;
        auto* sm = go->AddComponent<SoundManager>();
        sm->bg = music;
        sm->bg1 = bg1;
        sm->bg2 = bg2;
        // Two entries share the sell kind but differ in clip and volume, so a test can tell which
        // of them was used.
        sm->soundData = {{eSoundClipType::sell, sell, 0.4f},
                         {eSoundClipType::sell, sellAlt, 0.8f},
                         {eSoundClipType::shade, shade, 1.0f}};
        for (int i = 0; i < poolSize; ++i)
            sm->listOfAudioSource.push_back(h.Create("fx" + std::to_string(i), go)->AddComponent<AudioSource>());
        if (activate) go->SetActive(true);
        return sm;
    }

    // Music and effects come back in one list, in the order they started, since the last
    // ClearEvents.
    std::vector<std::string> PlayedClips() {
        std::vector<std::string> out;
        for (const auto& e : Mixer().plays()) out.push_back(e.clip);
        return out;
    }
};

TEST_F(SoundManagerTest, MusicAlternatesStartingWithTheFirstTrack) {
    SoundManager* sm = Build(1);
    ASSERT_EQ(SoundManager::instance, sm);
    for (int i = 0; i < 4; ++i) sm->PlayMusic(7);
    EXPECT_EQ(PlayedClips(), (std::vector<std::string>{"bg1", "bg2", "bg1", "bg2"}));
    EXPECT_TRUE(sm->bg->isPlaying());
    sm->StopMusic();
    EXPECT_FALSE(sm->bg->isPlaying());
}

TEST_F(SoundManagerTest, EffectsTakeTheFirstIdleSourceAndOverflowIsDropped) {
    SoundManager* sm = Build(1);
    sm->PlayClip(eSoundClipType::sell);
    sm->PlayClip(eSoundClipType::sell);   // the one source is busy: both sell entries find no idle source
    sm->PlayClip(eSoundClipType::shade);  // likewise dropped, not queued
    sm->PlayClip(eSoundClipType::click);  // no entry for this kind
    // Long enough for the half-second clip to end. The list still holds one play afterwards, which
    // shows the refused requests were not kept for later.
    h.Step(60);
    EXPECT_EQ(PlayedClips(), (std::vector<std::string>{"sell"}));
    // 0.4 is the volume of the first sell entry; the second would have left 0.8 here.
    EXPECT_FLOAT_EQ(sm->listOfAudioSource[0]->volume(), 0.4f);
    sm->PlayClip(eSoundClipType::shade);  // the source finished and is free again
    EXPECT_EQ(PlayedClips().back(), "shade");
}

// The first request plays on one source and leaves the other idle, yet sellAlt does not start: a
// request starts one sound at most. The second request then fills the idle source, again from the
// first entry.
TEST_F(SoundManagerTest, ABusyPoolForTheFirstEntryLetsNoLaterEntryJumpIn) {
    SoundManager* sm = Build(2);
    sm->PlayClip(eSoundClipType::sell);
    sm->PlayClip(eSoundClipType::sell);  // second source takes the first entry again
    EXPECT_EQ(PlayedClips(), (std::vector<std::string>{"sell", "sell"}));
}

TEST_F(SoundManagerTest, SoundOffMutesEffectsButNotMusic) {
    Prefs::SetString(GameKeys::Sound, "OFF");
    SoundManager* sm = Build(2);
    // Only the effect switch was set to OFF, so the track still starts, at full volume.
    sm->PlayMusic();
    sm->PlayClip(eSoundClipType::sell);
    EXPECT_EQ(PlayedClips(), (std::vector<std::string>{"bg1"}));
    EXPECT_FLOAT_EQ(sm->bg->volume(), 1.0f);
    Prefs::SetString(GameKeys::Sound, "off");  // only the exact text switches off, and it is read per request
    sm->PlayClip(eSoundClipType::sell);
    EXPECT_EQ(PlayedClips().back(), "sell");
}

// Music that is switched off still plays, at volume zero. Switching it on therefore only raises
// the volume of the running track, and the mixer's record stays at one play.
TEST_F(SoundManagerTest, MusicOffAtStartRunsSilentlyAndSwitchingOnDoesNotRestart) {
    Prefs::SetString(GameKeys::Music, "OFF");
    SoundManager* sm = Build(1);
    sm->PlayMusic();
    EXPECT_TRUE(sm->bg->isPlaying());
    EXPECT_FLOAT_EQ(sm->bg->volume(), 0.0f);
    h.Step(30);
    Prefs::SetString(GameKeys::Music, "ON");
    EXPECT_FLOAT_EQ(sm->bg->volume(), 0.0f);  // not cached, but only applied when asked
    sm->CheckTheMusic();
    EXPECT_FLOAT_EQ(sm->bg->volume(), 1.0f);
    EXPECT_EQ(Mixer().plays().size(), 1u);
}

// The same scene text is loaded twice under different names, so the second load brings a manager
// of its own while the first is alive and playing.
TEST_F(SoundManagerTest, ALaterSceneKeepsTheFirstManagerAndDropsTheNewcomer) {
    const std::string scene = R"({"name": "S", "objects": [
        {"id": 1, "name": "SoundManager", "components": [{"type": "SoundManager", "bg": 2}],
         "children": [{"id": 2, "name": "Music", "components": [{"type": "AudioSource", "loop": true}]}]},
        {"id": 3, "name": "Other", "components": []}]})";
    ASSERT_TRUE(h.LoadSceneText(scene, "a.json"));
    h.Step();
    SoundManager* first = SoundManager::instance;
    ASSERT_NE(first, nullptr);
    // The scene text connects only the music source, through id 2, so the clip has to be given by
    // hand before music can play.
    first->bg1 = bg1;
    first->PlayMusic();
    ASSERT_TRUE(first->bg->isPlaying());

    ASSERT_TRUE(h.LoadSceneText(scene, "b.json"));
    h.Step(2);
    EXPECT_EQ(SoundManager::instance, first);
    EXPECT_TRUE(first->bg->isPlaying());
    int managers = 0, others = 0;
    // The surviving manager may sit in the persistent scene and a newcomer in the active one, so
    // both are counted; looking at one alone could miss a duplicate.
    std::vector<GameObject*> all = h.world().activeScene().AllObjects();
    for (GameObject* go : h.world().persistentScene().AllObjects()) all.push_back(go);
    for (GameObject* go : all) {
        if (go->GetComponent<SoundManager>()) ++managers;
        if (go->name == "Other") ++others;
    }
    EXPECT_EQ(managers, 1);
    EXPECT_EQ(others, 1);  // the rest of the new scene loads as usual
}

}  // namespace
