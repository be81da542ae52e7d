/*
 * Checks how sound sources start, stop, change volume and load their clips. The tests step frames
 * through a Harness, then ask the source whether it is playing or read the events that the
 * SilentMixer recorded. The fixture clears that record before a test, so counts cover only the
 * test's own calls. The last test builds its own harness, since its sound files must exist before
 * the engine that reads them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/audio/AudioSource.h"
#include "platform/audio/SilentMixer.h"
#include "platform/core/GameObject.h"
#include "support/Harness.h"

using namespace lip;
using lip::test::Harness;

namespace {

// The cast is unchecked: the current mixer must be a SilentMixer, which the harness's engine
// provides here.
SilentMixer& Mixer() { return static_cast<SilentMixer&>(AudioMixer::Current()); }

class AudioTest : public ::testing::Test {
protected:
    Harness h;
    std::shared_ptr<AudioClip> clip = AudioClip::CreateSilent("sell", 0.5f);
    void SetUp() override { Mixer().ClearEvents(); }
    AudioSource* Source(const std::string& name) {
        auto* s = h.Create(name)->AddComponent<AudioSource>();
        s->clip = clip;
        return s;
    }
};

TEST_F(AudioTest, PlayingLastsTheClipOnRealTime) {
    AudioSource* s = Source("fx");
    EXPECT_FALSE(s->isPlaying());
    s->Play();
    EXPECT_TRUE(s->isPlaying());  // at once, in the same frame
    h.engine().clock().SetTimeScale(0);  // a paused game does not hold sounds
    // The clip lasts 0.5 s, so 20 steps must fall short of it and 20 + 12 = 32 must pass it, which
    // holds for a step between 1/64 s and 1/40 s.
    h.Step(20);
    EXPECT_TRUE(s->isPlaying());
    h.Step(12);
    EXPECT_FALSE(s->isPlaying());

    s->loop = true;
    s->Play();
    h.Step(200);
    EXPECT_TRUE(s->isPlaying());
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    s->clip = nullptr;
    s->Play();
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, APoolOfOneTakesOnlyTheFirstPlayOfAFrame) {
    std::vector<AudioSource*> pool = {Source("pool0")};
    auto playOnIdle = [&](float volume) {
        for (AudioSource* s : pool)
            if (!s->isPlaying()) {
                // Volume is set before Play so that the recorded play carries it.
                s->SetVolume(volume);
                s->Play();
                return true;
            }
        return false;
    };
    h.Step();
    EXPECT_TRUE(playOnIdle(0.8f));
    EXPECT_FALSE(playOnIdle(0.3f));
    h.Step(40);
    EXPECT_TRUE(playOnIdle(0.3f));  // idle again once the clip is over
    // Two entries are expected, since the refused call at 0.3 never reached Play.
    auto plays = Mixer().plays();
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0].clip, "sell");
    EXPECT_FLOAT_EQ(plays[0].volume, 0.8f);
    EXPECT_EQ(plays[0].frame, 1);
    EXPECT_FLOAT_EQ(plays[1].volume, 0.3f);
    EXPECT_GT(plays[1].time, plays[0].time + 0.5);
}

TEST_F(AudioTest, VolumeIsClampedAndChangesWithoutRestarting) {
    AudioSource* music = Source("music");
    music->loop = true;
    music->SetVolume(0);  // the music switch is off: the track runs silently
    music->Play();
    music->SetVolume(3);
    EXPECT_EQ(music->volume(), 1.0f);
    music->SetVolume(-1);
    EXPECT_EQ(music->volume(), 0.0f);
    EXPECT_EQ(Mixer().plays().size(), 1u);
    // The mixer is told the clamped 0, not the -1 that was asked for.
    const auto& last = Mixer().events().back();
    EXPECT_EQ(last.kind, SilentMixer::Event::Kind::Volume);
    EXPECT_EQ(last.volume, 0.0f);
}

TEST_F(AudioTest, InactiveObjectsFallSilent) {
    AudioSource* s = Source("fx");
    // Looping rules out the clip running out as the reason for the silence.
    s->loop = true;
    s->Play();
    s->gameObject()->SetActive(false);
    EXPECT_FALSE(s->isPlaying());
    s->Play();  // not while inactive
    EXPECT_FALSE(s->isPlaying());
    s->playOnAwake = true;
    s->gameObject()->SetActive(true);
    EXPECT_TRUE(s->isPlaying());
}

TEST(AudioScene, ClipsLoadByNameAndBrokenOnesAreReported) {
    auto dir = std::filesystem::temp_directory_path() / ("lipstick-audio-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "sounds");
    {
        // One properly encoded clip and one file with little more than the RIFF mark. Both streams
        // close at the end of their statement, so the data is written before the engine starts.
        auto bytes = AudioClip::CreateTone("click", 440, 0.25f)->EncodeWav16();
        std::ofstream(dir / "sounds" / "click.wav", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        std::ofstream(dir / "sounds" / "broken.wav", std::ios::binary) << "RIFF nonsense";
    }
    EngineOptions o;
    o.assetDir = dir;
    Harness h(o);
    ASSERT_TRUE(h.LoadSceneText(R"({"objects": [
      {"name": "A", "components": [{"type": "AudioSource", "clip": "click", "volume": 0.5, "playOnAwake": true}]},
      {"name": "B", "components": [{"type": "AudioSource", "clip": "broken"}]}]})"));
    auto* a = h.world().Find("A")->GetComponent<AudioSource>();
    ASSERT_TRUE(a->clip);
    EXPECT_NEAR(a->clip->length(), 0.25f, 1e-3f);
    EXPECT_TRUE(a->isPlaying());
    // A clip that cannot be read leaves the field empty and does not fail the scene load.
    EXPECT_FALSE(h.world().Find("B")->GetComponent<AudioSource>()->clip);
    EXPECT_TRUE(h.log().Contains(LogLevel::Error, "sound \"broken\""));
    std::filesystem::remove_all(dir);
}

}  // namespace
