#include "game/LevelTrack.h"

#include <filesystem>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneLibrary.h"  // Resources

namespace lip {

LIP_REGISTER_COMPONENT(LevelTrack)

void LevelTrack::Awake() {
    GameObject* original = Resources::Load(track);
    if (!original) {
        Log::Error("LevelTrack: level \"" + gameObject()->name + "\" has no track: template \"" + track +
                   "\" did not load");
        return;
    }
    GameObject* copy = Instantiate(original, transform());
    copy->name = original->name;
    // The cached original is dropped: kept, every level played would stay in memory for the whole session.
    // The next level scene builds its track again from the file, which costs what one level costs.
    Destroy(original);
}

void LevelTrack::CheckBindings(std::vector<std::string>& errors) const {
    Engine* engine = Engine::Current();
    std::error_code ec;
    if (track.empty()) errors.push_back("LevelTrack: no track template named");
    else if (engine && !std::filesystem::exists(engine->assetDir() / "templates" / (track + ".json"), ec))
        errors.push_back("LevelTrack: template \"" + track + "\" not found in " +
                         (engine->assetDir() / "templates").string());
}

}  // namespace lip
