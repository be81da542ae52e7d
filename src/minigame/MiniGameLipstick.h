#pragma once
// A lipstick model of the mini game: on start it takes its shade from the mini game's own colour tables.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/render/Renderer.h"

namespace lip {

class MiniGameLipstick : public Component {
    LIP_COMPONENT(MiniGameLipstick, Component)
public:
    std::vector<Ref<Renderer>> renShade;
    int currentShadeId = 0;

    void Start() override;

    static void Describe(Fields<MiniGameLipstick>& f) {
        f.Field("renShade", &MiniGameLipstick::renShade).Field("currentShadeId", &MiniGameLipstick::currentShadeId);
    }
};

}  // namespace lip
