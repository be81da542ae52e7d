#pragma once
// The share component as the platform calls see it. The share sheet is not connected yet; a request is logged.
#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"

namespace lip {

class VexoShare : public Component {
    LIP_COMPONENT(VexoShare, Component)
public:
    static VexoShare* instance;

    void Awake() override;
    void OnDestroy() override;

    void OnShareNative();
};

}  // namespace lip
