/*
 * Start reads the aspect once and walks the whole list in order, so later changes of the aspect
 * move nothing.
 */
#include "services/VexoResAdjustor.h"

#include "platform/core/Log.h"
#include "platform/core/Transform.h"

namespace lip {

LIP_REGISTER_COMPONENT(VexoResAdjustor)

void VexoResAdjustor::Start() {
    if (!cam) {
        Log::Warning("VexoResAdjustor: no camera set; nothing is placed");
        return;
    }
    const float aspect = cam->aspect();
    Log::Info("VexoResAdjustor: aspect " + std::to_string(aspect));
    for (const AspectData& entry : listOfAspectData) {
        // A range of 1.3 to 1.8 accepts 1.78; an entry without an object is skipped.
        if (entry.range.x <= aspect && aspect <= entry.range.y && entry.objToPlace)
            entry.objToPlace->transform()->SetLocalPosition(entry.pos);
    }
}

}  // namespace lip
