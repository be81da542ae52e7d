#pragma once
// One configured effect: which kind it answers, its clip and how loud it plays.
#include <memory>

#include "game/eSoundClipType.h"
#include "platform/assets/Assets.h"
#include "platform/assets/AudioClip.h"
#include "platform/core/FieldCodec.h"

namespace lip {

struct SoundData {
    eSoundClipType clipType = eSoundClipType::none;
    std::shared_ptr<AudioClip> clip;
    float volume = 1;

    static void Describe(RecordFields<SoundData>& f) {
        f.Field("clipType", &SoundData::clipType).Field("clip", &SoundData::clip).Field("volume", &SoundData::volume);
    }
};

}  // namespace lip
