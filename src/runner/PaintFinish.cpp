/*
 * Watches the player and the spline walker from Update and turns two moments into actions that
 * happen once: the player's finish flag starts the camera tweens, and the walker's progress
 * reaching 1 ends the level. The flags arrived and reported latch these moments. The hand-over in
 * OnEnable needs the game manager and its current player to exist by then, since Update does not
 * repeat it.
 */
#include "runner/PaintFinish.h"

#include "game/GameManager.h"
#include "platform/core/GameObject.h"
#include "platform/motion/TweenChain.h"
#include "platform/render/Camera.h"
#include "runner/Player.h"

namespace lip {

LIP_REGISTER_COMPONENT(PaintFinish)

void PaintFinish::OnEnable() {
    GameManager* gm = GameManager::instance;
    if (!gm) return;
    if (brush) gm->brush = brush;
    if (Player* player = gm->CurrentPlayer.Get()) {
        if (walker) player->splineWalker = walker;
        if (movetopoint) player->movetopoint = movetopoint;
    }
}

void PaintFinish::Update() {
    GameManager* gm = GameManager::instance;
    Player* player = gm ? gm->CurrentPlayer.Get() : nullptr;
    if (!gm || !player) return;
    if (!arrived && player->finish) {
        arrived = true;
        GameObject* camera = gm->cam ? gm->cam->gameObject() : nullptr;
        if (camera && camPoint) {
            Transform* goal = camPoint->transform();
            TweenChain::Move(camera, goal->position(), camTime);
            TweenChain::Rotate(camera, goal->eulerAngles(), camTime).SetShortest(true);
        }
    }
    if (!walker || !walker->enabled()) return;
    // The walker starts 1.2 s after the finish; the brush goes with it, so nothing is stamped before the
    // character's first colour is on it.
    if (brush && !brush->enabled() && !reported) brush->SetEnabled(true);
    // Raising reported also keeps the line above from switching the brush back on in later frames.
    if (!reported && walker->progress >= 1.0f) {
        reported = true;
        if (brush) brush->SetEnabled(false);
        gm->OnFinish(moneyPoint.Get(), 0);
    }
}

}  // namespace lip
