/*
 * Advances the start scene's bar until it is full, then loads the game scene and switches its own
 * object off.
 */
#include "game/SplashScreen.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/scene/SceneLibrary.h"

namespace lip {

LIP_REGISTER_COMPONENT(SplashScreen)
LIP_NEEDS_RESOURCE(Scene, SplashScreen::kNextScene);

void SplashScreen::Update() {
    if (fillBar) {
        // Steps of 0.005 to 0.02 fill an empty bar in roughly 50 to 200 frames, so the wait
        // depends on the frame rate.
        fillBar->SetFillAmount(fillBar->fillAmount() + Random::Range(0.005f, 0.02f));
        if (fillBar->fillAmount() < 1.0f) return;
    } else {
        // A start scene without its bar must still lead into the game.
        Log::Warning("SplashScreen: no fillBar set; loading \"" + std::string(kNextScene) + "\" at once");
    }
    SceneManager::LoadScene(kNextScene);
    gameObject()->SetActive(false);
}

}  // namespace lip
