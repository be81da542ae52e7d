#pragma once
// The mini game's manager: what the lipstick models and the level-complete page need from the loaded mini-game
// scene (its shade tables, the page, the finish effect), and the way back to the runner. Reached through
// `instance`, which is null in every other scene.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "rewards/CurrencyAnimation.h"
#include "rewards/LevelCompleted.h"

namespace lip {

class SubGameManager : public Component {
    LIP_COMPONENT(SubGameManager, Component)
public:
    static SubGameManager* instance;

    Ref<GameObject> finishEffect;
    Ref<LevelCompleted> levelCompletedPage;
    std::vector<Color> shadeColor;
    std::vector<Color> shadeRimColor;

    void Awake() override;
    void OnDestroy() override;

    // Back to the runner: loads "Game".
    void LevelCompletedEnd();
    Color ShadeColor(int id) const;
    Color ShadeRimColor(int id) const;

    static void Describe(Fields<SubGameManager>& f) {
        using S = SubGameManager;
        f.Field("finishEffect", &S::finishEffect)
            .Field("levelCompletedPage", &S::levelCompletedPage)
            .Field("shadeColor", &S::shadeColor)
            .Field("shadeRimColor", &S::shadeRimColor)
            .Method("LevelCompletedEnd", &S::LevelCompletedEnd);
    }
};

}  // namespace lip
