#pragma once
// The mountain of numbered boxes that ends some levels; the end sequence reads whether one exists and stops its
// climb. The climb itself builds on this class.
#include "platform/Component.h"
#include "platform/ComponentType.h"

namespace lip {

class EndMountain : public Component {
    LIP_COMPONENT(EndMountain, Component)
public:
    static EndMountain* instance;
    bool isInAction = false;

    void Awake() override { instance = this; }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }

    static void Describe(Fields<EndMountain>& f) { f.Field("isInAction", &EndMountain::isInAction); }
};

}  // namespace lip
