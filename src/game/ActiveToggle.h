#pragma once
// Lets buttons and clip events show or hide an object, usually the one they sit on (a tap-to-play button that
// goes away once pressed). `target` none means this component's own object.
#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/GameObject.h"

namespace lip {

class ActiveToggle : public Component {
    LIP_COMPONENT(ActiveToggle, Component)
public:
    Ref<GameObject> target;

    void Show();
    void Hide();

    static void Describe(Fields<ActiveToggle>& f) {
        f.Field("target", &ActiveToggle::target).Method("Show", &ActiveToggle::Show).Method("Hide", &ActiveToggle::Hide);
    }

private:
    GameObject* Target() const { return target ? target.Get() : gameObject(); }
};

}  // namespace lip
