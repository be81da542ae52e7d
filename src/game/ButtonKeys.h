#pragma once
// Keys that press the button on the same object, for the desktop: Space or Enter starts a run like a tap does.
// Only while the button is shown and can be pressed.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"

namespace lip {

class ButtonKeys : public Component {
    LIP_COMPONENT(ButtonKeys, Component)
public:
    // Key names as KeyCodeFromName reads them ("Space", "Return").
    std::vector<std::string> keys;

    void Update() override;
    void CheckBindings(std::vector<std::string>& errors) const override;

    static void Describe(Fields<ButtonKeys>& f) { f.Field("keys", &ButtonKeys::keys); }
};

}  // namespace lip
