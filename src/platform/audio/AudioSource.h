#pragma once
// Plays a clip through the current mixer. isPlaying is true from Play until the clip's length has passed on real
// time (sound does not slow down with the time scale), for good while looping, and false after Stop. A source
// playing the music is simply one looping source.
//
// In scenes a clip is the name of a sound under assets/sounds (".wav" may be left out), or null.
#include <cstdint>
#include <memory>

#include "platform/assets/Assets.h"
#include "platform/assets/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"

namespace lip {

class AudioSource : public Component {
    LIP_COMPONENT(AudioSource, Component)
public:
    std::shared_ptr<AudioClip> clip;
    bool loop = false;
    bool playOnAwake = false;
    bool mute = false;

    float volume() const { return volume_; }
    // Kept within 0..1; applies to the sound playing now too.
    void SetVolume(float v);

    // (Re)starts the clip from its beginning; without a clip nothing plays.
    void Play();
    void Stop();
    // Plays a clip over whatever this source plays, without changing clip or isPlaying.
    void PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1);
    bool isPlaying() const;

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(Fields<AudioSource>& f) {
        f.Field("clip", &AudioSource::clip).Field("loop", &AudioSource::loop)
            .Field("playOnAwake", &AudioSource::playOnAwake).Field("mute", &AudioSource::mute)
            .Property("volume", &AudioSource::volume, &AudioSource::SetVolume);
    }

private:
    float volume_ = 1;
    uint64_t voice_ = 0;
};

}  // namespace lip
