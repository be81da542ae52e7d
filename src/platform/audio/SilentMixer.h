#pragma once
// The mixer of headless runs and tests: it plays nothing, but keeps each voice's time on the engine's real clock
// and records every play, stop and volume change, so tests can see what played, when and how loud.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioMixer.h"

namespace lip {

class SilentMixer : public AudioMixer {
public:
    struct Event {
        enum class Kind { Play, Stop, Volume } kind;
        uint64_t voice;
        std::string clip;
        float volume;
        bool loop;
        double time;    // real seconds on the engine clock
        int64_t frame;  // the engine's frame count
    };

    uint64_t Play(std::shared_ptr<const AudioClip> clip, float volume, bool loop) override;
    void Stop(uint64_t voice) override;
    void SetVolume(uint64_t voice, float volume) override;
    bool IsPlaying(uint64_t voice) const override;

    const std::vector<Event>& events() const { return events_; }
    // Just the plays, in order.
    std::vector<Event> plays() const;
    void ClearEvents() { events_.clear(); }
    // The record is for tests; a game that runs for hours without a sound device turns it off, so it cannot grow.
    void SetRecording(bool on) { recording_ = on; }

private:
    struct Voice {
        uint64_t id;
        double start;
        double length;
        bool loop;
        bool stopped;
    };
    static double Now();
    static int64_t Frame();
    const Voice* Find(uint64_t voice) const;

    std::vector<Voice> voices_;
    std::vector<Event> events_;
    bool recording_ = true;
    uint64_t nextVoice_ = 1;
};

}  // namespace lip
