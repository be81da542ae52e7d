#pragma once
// One level of the mini game: how many lipsticks must be fitted to win it, and how many are.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/GameObject.h"

namespace lip {

class MiniLevelManager : public Component {
    LIP_COMPONENT(MiniLevelManager, Component)
public:
    std::vector<Ref<GameObject>> listOfLipstickToFit;  // kept for the scene's authors; play does not read it
    int totalToFill = 0;
    int filled = 0;

    static void Describe(Fields<MiniLevelManager>& f) {
        using M = MiniLevelManager;
        f.Field("listOfLipstickToFit", &M::listOfLipstickToFit)
            .Field("totalToFill", &M::totalToFill)
            .Field("filled", &M::filled);
    }
};

}  // namespace lip
