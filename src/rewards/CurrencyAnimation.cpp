/*
 * Plays one batch of coins and then pays it out. StartAnimation stores the amount and origin and
 * starts Batch(), which launches a coin per frame; the end of the last coin's flight calls
 * FinishedCoinsAnimation(), which credits the amount and tells the pages. isPlaying spans the
 * whole run: it turns away a second start and limits the batch to one credit.
 */
#include "rewards/CurrencyAnimation.h"

#include "game/GameData.h"
#include "game/GameManager.h"
#include "game/SoundManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Transform.h"
#include "platform/motion/TweenChain.h"
#include "rewards/LevelCompleted.h"
#include "rewards/ResultPage.h"

namespace lip {

LIP_REGISTER_COMPONENT(CurrencyAnimation)

void CurrencyAnimation::StartAnimation(int moneyValue, Vector3 from, bool random) {
    if (isPlaying) {
        Log::Warning("CurrencyAnimation: " + gameObject()->name + " is still playing; the new batch is refused");
        return;
    }
    isPlaying = true;
    gameObject()->SetActive(true);
    randomPlace = random;
    startFrom = from;
    // Must be set before the routine starts, because a batch without coin images credits this
    // value without any flight.
    expectedVal_ = moneyValue;
    StartRoutine(Batch());
}

void CurrencyAnimation::StartAnimation(int moneyValue, GameObject* from, bool random) {
    // Unlike the form above, this one refuses without a log line, and a null source credits
    // nothing.
    if (isPlaying || !from) return;
    StartAnimation(moneyValue, from->transform()->position(), random);
}

Routine CurrencyAnimation::Batch() {
    if (listOfCurrencyImage.empty()) {
        // Nothing to fly: credit at once rather than keep the batch busy for ever.
        Log::Warning("CurrencyAnimation: " + gameObject()->name + " has no coin images");
        FinishedCoinsAnimation();
        co_return;
    }
    Vector3 target{};
    if (pointToGo) target = pointToGo->transform()->position();
    target.z = 0;
    for (size_t i = 0; i < listOfCurrencyImage.size(); ++i) {
        GameObject* coin = listOfCurrencyImage[i].Get();
        if (coin) {
            Vector3 p = startFrom;
            if (randomPlace) {
                // Each axis gets its own whole-number offset, from -5 up towards 20, so the coins
                // spread more to the positive side.
                p.x += static_cast<float>(Random::Range(-5, 20));
                p.y += static_cast<float>(Random::Range(-5, 20));
            }
            coin->transform()->SetPosition(p);
            if (SoundManager::instance) SoundManager::instance->PlayClip(eSoundClipType::sell);
            coin->transform()->SetLocalScale({scaleValue_, scaleValue_, scaleValue_});
            coin->SetActive(true);
            // The callback holds a Ref and tests it, as the coin may be destroyed in flight.
            Ref<GameObject> ref(coin);
            TweenChain::Move(coin, target, 0.3f).SetOnComplete([ref] {
                if (ref) ref->SetActive(false);
            });
            // The last slot carries the finish: coins start a frame apart and each flies for 0.3
            // seconds, so the earlier ones are due to land first.
            if (i + 1 == listOfCurrencyImage.size()) {
                Ref<CurrencyAnimation> self(this);
                TweenChain::Move(coin, target, 0.3f).SetOnComplete([self] {
                    if (self) self->FinishedCoinsAnimation();
                });
            }
        } else if (i + 1 == listOfCurrencyImage.size()) {
            // An empty last slot has no flight to wait for, so the batch is paid here and coins
            // still in the air are hidden.
            FinishedCoinsAnimation();
        }
        co_await EndOfFrame();
    }
}

void CurrencyAnimation::FinishedCoinsAnimation() {
    if (!isPlaying) return;  // one credit per batch
    // The balance changes before the pages are told, so they can read the new sum: 120 coins and a
    // batch of 50 give 170.
    GameData::SetCoins(GameData::GetCoins() + expectedVal_);
    if (GameManager* gm = GameManager::instance) {
        gm->UpdateCurrency();
        if (gm->levelCompletedPage) gm->levelCompletedPage->UpdateCurrency();
    } else if (Engine* e = Engine::Current()) {
        if (auto* page = e->world().FindObjectOfType<LevelCompleted>()) page->UpdateCurrency();
    }
    if (ResultPage* page = ResultPage::instance)
        if (page->gameObject()->activeInHierarchy()) page->FinishedCurrencyAnimationByDelay();
    for (const Ref<GameObject>& coin : listOfCurrencyImage)
        if (coin) coin->SetActive(false);
    // Cleared after the pages are told, so a start made on this batch from one of those calls is
    // still refused.
    isPlaying = false;
    gameObject()->SetActive(false);
}

}  // namespace lip
