#pragma once
// The in-game button panel of scenes that carry their own pause page: coin balance, pause, resume, retry and
// the more-games panel, acting just as the game manager's buttons do.
#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Text.h"

namespace lip {

class InGameUICode : public Component {
    LIP_COMPONENT(InGameUICode, Component)
public:
    Ref<Text> textMoney;
    Ref<GameObject> settingPage;
    Ref<GameObject> settingsButton;

    void Start() override;

    void ButtonPausePage();
    void ButtonResumePage();
    void ButtonRetry();
    void ButtonMoreGames();

    static void Describe(Fields<InGameUICode>& f) {
        using C = InGameUICode;
        f.Field("textMoney", &C::textMoney)
            .Field("settingPage", &C::settingPage)
            .Field("settingsButton", &C::settingsButton)
            .Method("ButtonPausePage", &C::ButtonPausePage)
            .Method("ButtonResumePage", &C::ButtonResumePage)
            .Method("ButtonRetry", &C::ButtonRetry)
            .Method("ButtonMoreGames", &C::ButtonMoreGames);
    }
};

}  // namespace lip
