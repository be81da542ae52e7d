#pragma once
// A subscribe button rewarded through VexoShare's return check; it hides for good once the subscription was
// rewarded.
#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"

namespace lip {

class VexoYoutubeSubscribeButton : public Component {
    LIP_COMPONENT(VexoYoutubeSubscribeButton, Component)
public:
    Ref<Button> subscribeBtn;

    void Start() override;
    void CallBackOnSubscribe();

    static void Describe(Fields<VexoYoutubeSubscribeButton>& f) {
        f.Field("subscribeBtn", &VexoYoutubeSubscribeButton::subscribeBtn)
            .Method("CallBackOnSubscribe", &VexoYoutubeSubscribeButton::CallBackOnSubscribe);
    }
};

}  // namespace lip
