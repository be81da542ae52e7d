#pragma once
// An on/off switch of the settings page, bound to one switch key of the settings store. A key never written
// reads as on; only "OFF" is off.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/ui/Image.h"

namespace lip {

class SwitchButton : public Component {
    LIP_COMPONENT(SwitchButton, Component)
public:
    std::string prefString = "Music";
    Ref<Image> imgOn;
    Ref<Image> imgOff;

    void Start() override;
    void SwitchClick();
    bool IsOn() const;

    static void Describe(Fields<SwitchButton>& f) {
        f.Field("prefString", &SwitchButton::prefString)
            .Field("imgOn", &SwitchButton::imgOn)
            .Field("imgOff", &SwitchButton::imgOff)
            .Method("SwitchClick", &SwitchButton::SwitchClick);
    }

private:
    void Refresh();
};

}  // namespace lip
