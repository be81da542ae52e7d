#pragma once
// Music and sound effects for the whole app. The first manager survives scene loads; one that a later scene brings
// along removes its own object, so the music keeps playing across levels.
#include <memory>
#include <string>
#include <vector>

#include "game/SoundData.h"
#include "game/eSoundClipType.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"

namespace lip {

class SoundManager : public Component {
    LIP_COMPONENT(SoundManager, Component)
public:
    static SoundManager* instance;

    Ref<AudioSource> bg;
    std::shared_ptr<AudioClip> bg1;
    std::shared_ptr<AudioClip> bg2;
    std::vector<SoundData> soundData;
    std::vector<Ref<AudioSource>> listOfAudioSource;

    void Awake() override;
    void OnDestroy() override;

    // Starts the next track; the tracks alternate, bg1 first. The argument is kept for callers and not used.
    void PlayMusic(int bgId = 0);
    // Music volume from the "Music" switch; called at creation and whenever the switch changes.
    void CheckTheMusic();
    void StopMusic();
    // Plays the first configured entry of this kind on the first idle source; dropped when none is idle.
    void PlayClip(eSoundClipType clipType);
    // A shipped manager needs both tracks, a clip for every kind the game plays, and sources to play them on.
    void CheckBindings(std::vector<std::string>& errors) const override;

    static void Describe(Fields<SoundManager>& f) {
        f.Field("bg", &SoundManager::bg)
            .Field("bg1", &SoundManager::bg1)
            .Field("bg2", &SoundManager::bg2)
            .Field("soundData", &SoundManager::soundData)
            .Field("listOfAudioSource", &SoundManager::listOfAudioSource)
            .Method("CheckTheMusic", &SoundManager::CheckTheMusic)
            .Method("StopMusic", &SoundManager::StopMusic);
    }

private:
    int currentMusic = 1;
};

}  // namespace lip
