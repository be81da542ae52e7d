#pragma once
// Where audio sources send their sounds. The window layer installs the sound device's mixer; headless runs and
// tests use SilentMixer (the default). A voice is one playing sound, named by an id that is never reused.
#include <cstdint>
#include <memory>

#include "platform/assets/AudioClip.h"

namespace lip {

class AudioMixer {
public:
    virtual ~AudioMixer() = default;
    // Starts the clip now; returns the voice id (never 0).
    virtual uint64_t Play(std::shared_ptr<const AudioClip> clip, float volume, bool loop) = 0;
    virtual void Stop(uint64_t voice) = 0;
    virtual void SetVolume(uint64_t voice, float volume) = 0;
    // False once a voice has ended, was stopped, or was never started.
    virtual bool IsPlaying(uint64_t voice) const = 0;

    // The current engine's mixer: its own SilentMixer until one is installed. Pass null to go back to it.
    static AudioMixer& Current();
    static void Use(AudioMixer* mixer);
};

}  // namespace lip
