#pragma once
// The offer in front of the mini game: a preview of the level to come, a button that starts the game for a
// rewarded video, and a no-thanks button, shown after 3 s, that goes back to the runner and stops the offer
// from being made again.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/GameObject.h"

namespace lip {

class MiniGameRewardPage : public Component {
    LIP_COMPONENT(MiniGameRewardPage, Component)
public:
    static constexpr float kNoThanksDelay = 3.0f;

    std::vector<Ref<GameObject>> levels;  // one preview per mini level, in the mini game's order
    Ref<GameObject> noThanksBtn;

    void Start() override;

    void PlayMiniGame();
    void ButtonNoThanks();
    void ShowNoThanks();

    static void Describe(Fields<MiniGameRewardPage>& f) {
        using P = MiniGameRewardPage;
        f.Field("levels", &P::levels)
            .Field("noThanksBtn", &P::noThanksBtn)
            .Method("PlayMiniGame", &P::PlayMiniGame)
            .Method("ButtonNoThanks", &P::ButtonNoThanks)
            .Method("ShowNoThanks", &P::ShowNoThanks);
    }

private:
    void CallBackRewarded();
};

}  // namespace lip
