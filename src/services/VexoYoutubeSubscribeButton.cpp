#include "services/VexoYoutubeSubscribeButton.h"

#include "services/VexoShare.h"

namespace lip {

LIP_REGISTER_COMPONENT(VexoYoutubeSubscribeButton)

void VexoYoutubeSubscribeButton::Start() {
    if (Button* b = subscribeBtn.Get()) {
        // The reward arrives later, on the player's return; the handle reads null if this button is gone by then.
        Ref<VexoYoutubeSubscribeButton> self(this);
        b->AddListener([self] {
            VexoShare::OnYoutubeSubscribeBy([self] {
                if (VexoYoutubeSubscribeButton* button = self.Get()) button->CallBackOnSubscribe();
            });
        });
    }
    if (VexoShare::IsSubscribeChannel()) gameObject()->SetActive(false);
}

void VexoYoutubeSubscribeButton::CallBackOnSubscribe() {
    if (VexoShare::IsSubscribeChannel()) gameObject()->SetActive(false);
}

}  // namespace lip
