#include "game/FeedbackEffects.h"

#include <cmath>
#include <memory>

#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/motion/TweenChain.h"
#include "platform/render/Renderer.h"
#include "runner/CollactableData.h"
#include "runner/Player.h"

namespace lip {

LIP_REGISTER_COMPONENT(FeedbackEffects)

FeedbackEffects* FeedbackEffects::instance = nullptr;

namespace {
constexpr Color kGold{1.0f, 0.82f, 0.2f, 1};

Vector3 At(GameObject* go) { return go ? go->transform()->position() : Vector3{}; }

void Fire(ParticleSystem* ps, Vector3 at, Color colour) {
    GameObject* go = ps->gameObject();
    go->transform()->SetPosition(at);
    if (colour.a > 0) ps->startColor = colour;
    // Activation plays it (playOnAwake); an active one still playing out is restarted in place.
    if (go->activeSelf()) ps->Play();
    else go->SetActive(true);
}
}  // namespace

void FeedbackEffects::Awake() { instance = this; }

void FeedbackEffects::OnDestroy() {
    if (instance == this) instance = nullptr;
}

const FeedbackPool* FeedbackEffects::FindPool(const std::string& name) const {
    for (const FeedbackPool& p : pools)
        if (p.name == name) return &p;
    return nullptr;
}

ParticleSystem* FeedbackEffects::Burst(const std::string& name, Vector3 at, Color colour) {
    if (!instance) return nullptr;
    const FeedbackPool* pool = instance->FindPool(name);
    if (!pool) {
        Log::Warning("FeedbackEffects: no pool \"" + name + "\"");
        return nullptr;
    }
    ParticleSystem* first = nullptr;
    for (const Ref<ParticleSystem>& ref : pool->systems) {
        ParticleSystem* ps = ref.Get();
        if (!ps) continue;
        if (pool->playAll) {
            Fire(ps, at, colour);
            if (!first) first = ps;
            continue;
        }
        if (ps->gameObject()->activeSelf()) continue;
        Fire(ps, at, colour);
        return ps;
    }
    // A busy pool drops the burst: a thick run of pick-ups shows as many as it has room for.
    return first;
}

void FeedbackEffects::Pop(GameObject* target, float peak, float time) {
    if (!target || TweenChain::IsTweening(target)) return;
    const Vector3 rest = target->transform()->localScale();
    TweenChain::Scale(target, rest, time).SetFrom(rest * peak).SetEase(EaseType::easeOutBack);
}

void FeedbackEffects::Shake(GameObject* camera, float amplitude, float time) {
    if (!camera) return;
    // The offset applied last is taken off before the next, so whatever else moves the camera meanwhile keeps its
    // say, and the last step (where the fall-off is 0) leaves no offset behind.
    auto applied = std::make_shared<Vector3>();
    Ref<GameObject> cam(camera);
    TweenChain::Value(camera, 0, 1, time, [cam, applied, amplitude](float t) {
        if (!cam) return;
        const float fall = 1.0f - t;
        const float turn = t * 6.2831853f;
        Vector3 offset{amplitude * fall * std::sin(turn * 7), amplitude * 0.6f * fall * std::sin(turn * 5 + 1), 0};
        if (t >= 1.0f) offset = {};
        Transform* tr = cam->transform();
        tr->SetPosition(tr->position() - *applied + offset);
        *applied = offset;
    }).SetEase(EaseType::linear);
}

void FeedbackEffects::Collected(GameObject* lipstick, GameObject* moneyTag) {
    Burst("Sparkle", At(lipstick));
    Pop(moneyTag);
}

void FeedbackEffects::Recoloured(GameObject* lipstick, Color colour) { Burst("Puff", At(lipstick), colour); }

void FeedbackEffects::Grabbed(GameObject* lipstick) { Burst("Grab", At(lipstick)); }

void FeedbackEffects::Burned(GameObject* lipstick) {
    Burst("Smoke", At(lipstick));
    Burst("Embers", At(lipstick));
}

void FeedbackEffects::Sold(GameObject* lipstick) { Burst("Coins", At(lipstick), kGold); }

void FeedbackEffects::LostAtObstacle(Player* player) {
    if (!player) return;
    const auto& line = player->collectedItems;
    const size_t n = line.size();
    for (size_t k = 0; k < n && k < static_cast<size_t>(kKnockCount); ++k) {
        CollactableData* item = line[n - 1 - k].Get();
        if (!item) continue;
        // Only the looks move: the lipstick's colliders stay on their path, so the run plays out the same.
        std::vector<Renderer*> looks;
        for (const Ref<Renderer>& r : item->renHolder)
            if (r) looks.push_back(r.Get());
        for (const Ref<Renderer>& r : item->renShade)
            if (r) looks.push_back(r.Get());
        const float push = kKnockDistance * (1.0f - 0.25f * static_cast<float>(k));
        for (Renderer* r : looks) {
            GameObject* go = r->gameObject();
            if (TweenChain::IsTweening(go)) continue;
            const Vector3 rest = go->transform()->localPosition();
            TweenChain::MoveLocal(go, rest, kKnockTime)
                .SetFrom(rest + Vector3{0, 0.15f, -push})
                .SetEase(EaseType::easeOutBack);
        }
    }
}

void FeedbackEffects::Death(GameObject* camera) { Shake(camera); }

void FeedbackEffects::LevelEnd(GameObject* camera) {
    if (!camera) return;
    const float distance = instance ? instance->confettiDistance : 6.0f;
    Transform* t = camera->transform();
    // Low in the view, so the burst rises across the screen before it falls.
    Burst("Confetti", t->position() + t->forward() * distance - Vector3::Up() * 2.5f);
}

}  // namespace lip
