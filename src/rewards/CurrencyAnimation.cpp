#include "rewards/CurrencyAnimation.h"

#include "game/GameData.h"
#include "game/GameManager.h"
#include "platform/Transform.h"

namespace lip {

LIP_REGISTER_COMPONENT(CurrencyAnimation)

void CurrencyAnimation::StartAnimation(int moneyValue, Vector3 from, bool random) {
    startFrom = from;
    randomPlace = random;
    expectedVal = moneyValue;
    GameData::SetCoins(GameData::GetCoins() + expectedVal);
    if (GameManager::instance) GameManager::instance->UpdateCurrency();
}

void CurrencyAnimation::StartAnimation(int moneyValue, GameObject* from, bool random) {
    if (isPlaying || !from) return;
    StartAnimation(moneyValue, from->transform()->position(), random);
}

}  // namespace lip
