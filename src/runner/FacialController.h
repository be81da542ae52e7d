#pragma once
// The face's own motion: the lips take each applied lipstick's shade, the eyes blink (blend shape 0) for as long
// as the face runs, and from the end sequence on the lips loop (blend shape 12).
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Routine.h"
#include "platform/render/Renderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "runner/CollactableData.h"

namespace lip {

class FacialEnd;

class FacialController : public Component {
    LIP_COMPONENT(FacialController, Component)
public:
    Ref<Renderer> ren;
    Ref<FacialEnd> facialEnd;
    int matNo = 0;
    Ref<SkinnedMeshRenderer> skinFace;
    float routineSpeed = 0.3f;
    std::vector<Ref<CollactableData>> listOfLispticks;

    void Start() override;

    void ApplyLipstic(CollactableData* lipsticks);
    void LoopTheFacial();

    // In the source: it names FacialEnd, which includes this header.
    static void Describe(Fields<FacialController>& f);

private:
    Routine EyeBlink();
    Routine LipstickApply();
    Routine LipstickApplyLoop();
};

}  // namespace lip
