/*
 * Keeps at most one tracked voice on the current mixer, its id in voice_ with 0 meaning none, and
 * stops it on disable.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioMixer.h"

namespace lip {

LIP_REGISTER_COMPONENT(AudioSource)

void AudioSource::SetVolume(float v) {
    volume_ = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
    if (voice_) AudioMixer::Current().SetVolume(voice_, mute ? 0.0f : volume_);
}

void AudioSource::Play() {
    AudioMixer& mixer = AudioMixer::Current();
    // The old voice stops before the checks, so Play without a clip still silences the source.
    if (voice_) mixer.Stop(voice_);
    voice_ = 0;
    if (!clip || !isActiveAndEnabled()) return;
    voice_ = mixer.Play(clip, mute ? 0.0f : volume_, loop);
}

void AudioSource::Stop() {
    if (voice_) AudioMixer::Current().Stop(voice_);
    voice_ = 0;
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale) {
    if (!oneShot || !isActiveAndEnabled()) return;
    AudioMixer::Current().Play(std::move(oneShot), mute ? 0.0f : volume_ * std::clamp(volumeScale, 0.0f, 1.0f), false);
}

bool AudioSource::isPlaying() const { return voice_ && AudioMixer::Current().IsPlaying(voice_); }

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

// A source on an inactive object falls silent.
void AudioSource::OnDisable() { Stop(); }

}  // namespace lip
