#pragma once
// A batch of coin images flying, one per frame, from where money was earned to the coin counter. The amount is
// credited as a whole when the last coin lands; callers pick a batch whose isPlaying is false. Both start forms
// are refused while a batch plays: a second start would re-use coins that are still in flight.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Routine.h"

namespace lip {

class CurrencyAnimation : public Component {
    LIP_COMPONENT(CurrencyAnimation, Component)
public:
    std::vector<Ref<GameObject>> listOfCurrencyImage;
    Ref<GameObject> pointToGo;
    Vector3 startFrom;
    bool randomPlace = false;
    bool isPlaying = false;

    // At a position (a screen position for UI coins).
    void StartAnimation(int moneyValue, Vector3 from, bool random);
    // At an object's world position.
    void StartAnimation(int moneyValue, GameObject* from, bool random);
    void FinishedCoinsAnimation();

    int expectedVal() const { return expectedVal_; }

    static void Describe(Fields<CurrencyAnimation>& f) {
        f.Field("listOfCurrencyImage", &CurrencyAnimation::listOfCurrencyImage)
            .Field("pointToGo", &CurrencyAnimation::pointToGo)
            .Field("startFrom", &CurrencyAnimation::startFrom)
            .Field("randomPlace", &CurrencyAnimation::randomPlace)
            .Field("isPlaying", &CurrencyAnimation::isPlaying)
            .Method("FinishedCoinsAnimation", &CurrencyAnimation::FinishedCoinsAnimation);
    }

private:
    Routine Batch();

    int expectedVal_ = 0;
    float scaleValue_ = 1.0f;
};

}  // namespace lip
