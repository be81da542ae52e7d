#pragma once
// Places objects by the camera's aspect ratio (width over height), once, when it starts: every entry whose range
// holds the ratio, bounds included, moves its object to the entry's local position; a later match wins.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/render/Camera.h"

namespace lip {

struct AspectData {
    Vector2 range;  // x the lowest, y the highest ratio
    Ref<GameObject> objToPlace;
    Vector3 pos;

    static void Describe(RecordFields<AspectData>& f) {
        f.Field("range", &AspectData::range).Field("objToPlace", &AspectData::objToPlace).Field("pos", &AspectData::pos);
    }
};

class VexoResAdjustor : public Component {
    LIP_COMPONENT(VexoResAdjustor, Component)
public:
    Ref<Camera> cam;
    std::vector<AspectData> listOfAspectData;

    void Start() override;

    static void Describe(Fields<VexoResAdjustor>& f) {
        f.Field("cam", &VexoResAdjustor::cam).Field("listOfAspectData", &VexoResAdjustor::listOfAspectData);
    }
};

}  // namespace lip
