#pragma once
// Builds a level's track content (its lipsticks, obstacles and machines) from a template when the level root
// first wakes, so a level scene with many levels builds only the one being played: building them all cost more
// than the rest of the scene together.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"

namespace lip {

class LevelTrack : public Component {
    LIP_COMPONENT(LevelTrack, Component)
public:
    // The template whose root becomes a child of this object.
    std::string track;

    void Awake() override;
    void CheckBindings(std::vector<std::string>& errors) const override;

    static void Describe(Fields<LevelTrack>& f) { f.Field("track", &LevelTrack::track); }
};

}  // namespace lip
