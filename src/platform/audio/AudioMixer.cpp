#include "platform/audio/AudioMixer.h"

#include "platform/audio/SilentMixer.h"
#include "platform/core/Engine.h"

namespace lip {

namespace {
// The engine's audio service: a silent mixer of its own, so each engine starts with no voices and no recorded
// plays, unless the window installs the sound device's mixer.
class AudioOutput final : public EngineSystem {
public:
    explicit AudioOutput(Engine&) {}
    AudioMixer& mixer() { return installed ? *installed : silent; }

    SilentMixer silent;
    AudioMixer* installed = nullptr;
};
const ProvideService<AudioOutput> kAudioService{ServiceSlot::Audio};

AudioOutput* Output() {
    Engine* e = Engine::Current();
    return e ? static_cast<AudioOutput*>(e->serviceObject(ServiceSlot::Audio)) : nullptr;
}

// Where no engine runs (tools, a few tests).
struct Detached {
    SilentMixer silent;
    AudioMixer* installed = nullptr;
};
Detached& TheDetached() {
    static Detached d;
    return d;
}
}  // namespace

AudioMixer& AudioMixer::Current() {
    if (AudioOutput* o = Output()) return o->mixer();
    Detached& d = TheDetached();
    return d.installed ? *d.installed : d.silent;
}

void AudioMixer::Use(AudioMixer* mixer) {
    if (AudioOutput* o = Output()) o->installed = mixer;
    else TheDetached().installed = mixer;
}

}  // namespace lip
