#pragma once
// The character, as far as the level spine reaches it: the money tag above it and where the camera goes at a
// mountain end. Running, steering and the lipstick chain build on this class.
#include "platform/Component.h"
#include "platform/ComponentType.h"
#include "platform/GameObject.h"
#include "platform/Text.h"

namespace lip {

class Player : public Component {
    LIP_COMPONENT(Player, Component)
public:
    Ref<GameObject> moneyTag;
    Ref<GameObject> camFinishPoint;
    Ref<Text> textCurrentMoney;

    static void Describe(Fields<Player>& f) {
        f.Field("moneyTag", &Player::moneyTag)
            .Field("camFinishPoint", &Player::camFinishPoint)
            .Field("textCurrentMoney", &Player::textCurrentMoney);
    }
};

}  // namespace lip
