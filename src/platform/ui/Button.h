#pragma once
// A clickable widget. A click (press and release over the same button, topmost at both moments) calls the
// methods bound in the scene ("onClick": object and method name), then the listeners added in code, in the order
// they were added. A listener removed before or during a click is not called. A button that is not
// interactable, disabled or on an inactive object takes no presses. Hit testing is UiEventSystem's.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/motion/Tween.h"

namespace lip {

struct ButtonCall {
    Ref<GameObject> target;
    std::string method;  // registered in a component description of the target
    int argument = 0;    // passed to methods that take an int
    static void Describe(RecordFields<ButtonCall>& f) {
        f.Field("target", &ButtonCall::target).Field("method", &ButtonCall::method).Field("argument", &ButtonCall::argument);
    }
};

class Button : public Component {
    LIP_COMPONENT(Button, Component)
public:
    bool interactable = true;
    std::vector<ButtonCall> onClick;
    // The size a held press shrinks the button to, as a share of its rest size; 1 keeps it still.
    float pressScale = 0.92f;

    static constexpr float kPressTime = 0.06f;
    static constexpr float kSpringTime = 0.22f;

    // Returns an id for RemoveListener.
    int AddListener(std::function<void()> fn);
    void RemoveListener(int id);
    // Code listeners only; the scene's bound calls stay.
    void RemoveAllListeners();
    size_t listenerCount() const { return listeners_.size(); }

    // Runs the click now, as if pressed and released (tests, keyboard shortcuts). Ignored when not interactable.
    void Click();

    // The press look, driven by the UI event system on real time (pages such as pause hold the game clock).
    // EndPress puts the rest size back at once, so the release is hit-tested on the whole button; SpringBack then
    // eases out from the pressed size with a small overshoot.
    void BeginPress();
    void EndPress();
    void SpringBack();
    bool pressLookShown() const { return pressed_; }

    void OnEnable() override;
    // Each call must lead to an object with a component that registers its method.
    void CheckBindings(std::vector<std::string>& errors) const override;

    static void Describe(Fields<Button>& f) {
        f.About("A tappable UI element; needs a RectTransform and usually an Image.")
            .Field("interactable", &Button::interactable, "false greys it out and ignores taps")
            .Field("onClick", &Button::onClick,
                   "calls made on a tap: {\"target\": object id, \"method\": name, \"argument\"?: int}")
            .Field("pressScale", &Button::pressScale, "the size a held button shrinks to, springing back on release");
    }

private:
    struct Listener {
        int id;
        std::function<void()> fn;
    };
    std::vector<Listener> listeners_;
    int nextId_ = 1;
    TweenRef look_;
    Vector3 restScale_ = Vector3::One();
    bool pressed_ = false;
    bool springDue_ = false;
};

}  // namespace lip
