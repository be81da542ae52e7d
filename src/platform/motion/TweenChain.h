#pragma once
// The chained tween style: start a move, turn, scale or value tween with a duration, then adjust it through the
// returned TweenRef, e.g.
//   TweenChain::Move(coin, target, 0.3f).SetOnComplete([=] { coin->SetActive(false); });
//   TweenChain::RotateLocal(stick, angles, 0.2f).SetShortest(true);
// Every tween runs on the game clock with kDefaultEase (ease-out quadratic, what the game's motions are tuned
// for) unless told otherwise.
#include <functional>

#include "platform/motion/Tween.h"

namespace lip {

class GameObject;

class TweenChain {
public:
    static constexpr EaseType kDefaultEase = EaseType::easeOutQuad;

    static TweenRef Move(GameObject* target, Vector3 worldPosition, float time);
    static TweenRef MoveLocal(GameObject* target, Vector3 localPosition, float time);
    static TweenRef MoveLocalX(GameObject* target, float x, float time);
    static TweenRef MoveLocalY(GameObject* target, float y, float time);
    static TweenRef MoveLocalZ(GameObject* target, float z, float time);
    // To world (Rotate) or local (RotateLocal) Euler angles in degrees. Each angle sweeps from its current value
    // unless SetShortest(true) asks for the short way round.
    static TweenRef Rotate(GameObject* target, Vector3 eulerAngles, float time);
    static TweenRef RotateLocal(GameObject* target, Vector3 eulerAngles, float time);
    static TweenRef Scale(GameObject* target, Vector3 localScale, float time);
    // target may be null; a bound value tween ends with its object.
    static TweenRef Value(GameObject* target, float from, float to, float time, std::function<void(float)> onUpdate);

    static void Cancel(GameObject* target);
    static void Cancel(const TweenRef& tween) { tween.Cancel(); }
    static bool IsTweening(const GameObject* target);
};

}  // namespace lip
