#pragma once
// A batch of coins paid into the coin balance. Until the coin flight is built, a batch credits its amount at once
// and is free again straight away; callers still pick a batch whose isPlaying is false.
#include "platform/Component.h"
#include "platform/ComponentType.h"
#include "platform/GameObject.h"
#include "platform/Math.h"

namespace lip {

class CurrencyAnimation : public Component {
    LIP_COMPONENT(CurrencyAnimation, Component)
public:
    Vector3 startFrom;
    bool randomPlace = false;
    bool isPlaying = false;

    // At a screen position (UI coins).
    void StartAnimation(int moneyValue, Vector3 from, bool random);
    // At an object's position; refused while a batch is playing.
    void StartAnimation(int moneyValue, GameObject* from, bool random);

    static void Describe(Fields<CurrencyAnimation>& f) {
        f.Field("startFrom", &CurrencyAnimation::startFrom)
            .Field("randomPlace", &CurrencyAnimation::randomPlace)
            .Field("isPlaying", &CurrencyAnimation::isPlaying);
    }

private:
    int expectedVal = 0;
};

}  // namespace lip
