#pragma once
// The face that ends some levels; the end sequence moves the camera to its finish point. The lips and the face's
// animation build on this class.
#include "platform/Component.h"
#include "platform/ComponentType.h"
#include "platform/GameObject.h"

namespace lip {

class FacialEnd : public Component {
    LIP_COMPONENT(FacialEnd, Component)
public:
    static FacialEnd* instance;
    Ref<GameObject> camFinishPoint;

    void Awake() override { instance = this; }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }

    static void Describe(Fields<FacialEnd>& f) { f.Field("camFinishPoint", &FacialEnd::camFinishPoint); }
};

}  // namespace lip
