#pragma once
// The sound device's mixer: voices are mixed to stereo float in SDL's audio callback (its own thread), so every
// access to the voice list takes SDL's device lock. Clips of any rate are resampled linearly to the device rate;
// mono plays on both sides, extra channels beyond two are dropped.
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioMixer.h"

namespace lip {

class SdlAudioMixer : public AudioMixer {
public:
    SdlAudioMixer() = default;
    ~SdlAudioMixer() override;
    SdlAudioMixer(const SdlAudioMixer&) = delete;
    SdlAudioMixer& operator=(const SdlAudioMixer&) = delete;

    // Opens the default device. False, with the reason in error(), when there is none.
    bool Open();
    const std::string& error() const { return error_; }
    int deviceFrequency() const { return frequency_; }

    uint64_t Play(std::shared_ptr<const AudioClip> clip, float volume, bool loop) override;
    void Stop(uint64_t voice) override;
    void SetVolume(uint64_t voice, float volume) override;
    bool IsPlaying(uint64_t voice) const override;
    int activeVoices() const;

    // Mixes `frames` stereo frames into out (overwriting it). The callback calls it under the device lock; tests
    // call it directly on a mixer that was never opened.
    void Mix(float* out, int frames);

private:
    struct Voice {
        uint64_t id;
        std::shared_ptr<const AudioClip> clip;
        double position = 0;  // in clip frames
        float volume = 1;
        bool loop = false;
    };
    static void Callback(void* self, uint8_t* stream, int bytes);
    void Lock() const;
    void Unlock() const;

    std::vector<Voice> voices_;
    uint64_t nextVoice_ = 1;
    uint32_t device_ = 0;
    int frequency_ = 44100;
    std::string error_;
    bool audioInit_ = false;
};

}  // namespace lip
