#pragma once
// Keeps a UI panel inside the screen's safe area, clear of notches and rounded corners, by anchoring it to the
// safe area's edges. Applied once, when the panel is created.
#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Math.h"
#include "platform/ui/RectTransform.h"

namespace lip {

class PinToSafeArea : public Component {
    LIP_COMPONENT(PinToSafeArea, Component)
public:
    void Awake() override;

private:
    void Refresh();
    void ApplySafeArea(Rect r);

    Ref<RectTransform> Panel;
    Rect LastSafeArea{0, 0, 0, 0};
};

}  // namespace lip
