/*
 * Plays background music and sound effects through one shared manager. Awake publishes the
 * surviving manager in the static instance, which is null before that and after its destruction,
 * so callers test it. Music runs on the single source bg with a counter for the track, while
 * effects share the pool in listOfAudioSource; each side obeys its own settings switch.
 */
#include "game/SoundManager.h"

#include "game/GameData.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/SettingsStore.h"

namespace lip {

LIP_REGISTER_COMPONENT(SoundManager)

SoundManager* SoundManager::instance = nullptr;

void SoundManager::Awake() {
    if (instance && instance != this) {
        // A later scene's manager: the first one keeps the music going.
        Destroy(gameObject());
        return;
    }
    KeepAcrossScenes(gameObject());
    CheckTheMusic();
    instance = this;
}

// A duplicate destroyed in Awake also ends up here, and the check keeps it from clearing the first
// manager's pointer.
void SoundManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void SoundManager::PlayMusic(int /*bgId*/) {
    AudioSource* source = bg.Get();
    if (!source) return;
    // currentMusic is the track due next: the first call sees 1, plays bg1 and leaves 2; the
    // second plays bg2, resets to 0, and the increment below brings it back to 1.
    if (currentMusic == 2) {
        if (source->clip != bg2) source->clip = bg2;
        currentMusic = 0;
    } else if (currentMusic == 1) {
        if (source->clip != bg1) source->clip = bg1;
    }
    currentMusic += 1;
    source->Play();
}

void SoundManager::CheckTheMusic() {
    if (AudioSource* source = bg.Get()) source->SetVolume(GameData::SwitchIsOn(GameKeys::Music) ? 1.0f : 0.0f);
}

void SoundManager::StopMusic() {
    if (AudioSource* source = bg.Get()) source->Stop();
}

void SoundManager::PlayClip(eSoundClipType clipType) {
    if (!GameData::SwitchIsOn(GameKeys::Sound)) return;
    for (const SoundData& data : soundData) {
        if (data.clipType != clipType) continue;
        for (const Ref<AudioSource>& ref : listOfAudioSource) {
            AudioSource* source = ref.Get();
            // Busy sources are passed over so that a new effect does not cut off one still
            // playing.
            if (!source || source->isPlaying()) continue;
            source->clip = data.clip;
            source->SetVolume(data.volume);
            source->Play();
            return;
        }
    }
}

void SoundManager::CheckBindings(std::vector<std::string>& errors) const {
    if (!bg) errors.push_back("SoundManager: no music source (bg)");
    if (!bg1 || !bg2) errors.push_back("SoundManager: a music track (bg1, bg2) is missing");
    if (listOfAudioSource.empty()) errors.push_back("SoundManager: no effect sources (listOfAudioSource)");
    // "click" is the one kind no code asks for.
    for (int k = static_cast<int>(eSoundClipType::sell); k <= static_cast<int>(eSoundClipType::success); ++k) {
        bool configured = false;
        // An entry of the right kind but without a clip does not count as configured.
        for (const SoundData& data : soundData) configured = configured || (static_cast<int>(data.clipType) == k && data.clip);
        if (!configured)
            errors.push_back("SoundManager: no clip in soundData for \"" +
                             std::string(EnumNames<eSoundClipType>::names[k]) + "\"");
    }
}

}  // namespace lip
