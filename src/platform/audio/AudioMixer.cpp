#include "platform/audio/AudioMixer.h"

#include "platform/audio/SilentMixer.h"

namespace lip {

namespace {
AudioMixer* installed = nullptr;
}

AudioMixer& AudioMixer::Current() {
    static SilentMixer silent;
    return installed ? *installed : silent;
}

void AudioMixer::Use(AudioMixer* mixer) { installed = mixer; }

}  // namespace lip
