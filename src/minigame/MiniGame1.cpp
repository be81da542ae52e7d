/*
 * Runs one mini level, from the stored level number to the reward page. Start picks and shows the
 * level, then Update polls the pointer in one of two modes. Dragging goes through pick-up,
 * carrying and Release, which counts the fit and starts Ending when enough are in; tapping sends
 * the front lipstick of a queue to the slot and counts nothing. Both modes recognise objects by
 * parts of their names, and both use colliders as state: switching one off takes a lipstick or
 * slot out of later raycasts.
 */
#include "minigame/MiniGame1.h"

#include <string>

#include "game/GameData.h"
#include "game/SoundManager.h"
#include "platform/app/Analytics.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/motion/TweenChain.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "services/VexoBridge.h"

namespace lip {

LIP_REGISTER_COMPONENT(MiniGame1)

namespace {

std::string ProgressionMiniLevel() { return "MiniLevel" + std::to_string(GameData::GetMiniLevel()); }
std::string ProgressionGlobalMiniLevel() { return "GlobalMiniLevel" + std::to_string(GameData::GetGlobalMiniLevel()); }

bool Contains(const std::string& name, const char* part) { return name.find(part) != std::string::npos; }
// "Static" wins over "Lipstick": an object named "LipstickStatic" is a slot to fill and cannot be
// picked up.
bool IsPickable(const GameObject& go) { return Contains(go.name, "Lipstick") && !Contains(go.name, "Static"); }
bool IsSlot(const GameObject& go) { return Contains(go.name, "Static"); }

void SetColliderOn(GameObject* go, bool on) {
    if (Collider* c = go ? go->GetComponent<Collider>() : nullptr) c->SetEnabled(on);
}

void Play(eSoundClipType clip) {
    if (SoundManager::instance) SoundManager::instance->PlayClip(clip);
}

}  // namespace

void MiniGame1::Start() {
    Analytics::Initialize();
    VexoBridge::ShowBanner();
    Analytics::NewProgressionEvent(ProgressionStatus::Start, ProgressionMiniLevel(), ProgressionGlobalMiniLevel());

    for (const Ref<MiniLevelManager>& level : levels)
        if (level) level->gameObject()->SetActive(false);
    // Entry 0 is never played: the stored level indexes the list directly and wraps back to 1. A negative value
    // can only come from a damaged store and restarts the cycle the same way.
    const int stored = GameData::GetMiniLevel();
    // With four entries, a stored 3 is kept, while 4 or -1 becomes 1.
    if (stored >= static_cast<int>(levels.size()) || stored < 0) GameData::SetMiniLevel(1);
    const int index = GameData::GetMiniLevel();
    // The index is checked again because a list of fewer than two entries has no entry 1 even
    // after the wrap; currentLevel is then null and the error below is logged.
    currentLevel = index < static_cast<int>(levels.size()) ? levels[static_cast<size_t>(index)] : Ref<MiniLevelManager>();
    if (currentLevel) currentLevel->gameObject()->SetActive(true);
    else Log::Error("MiniGame1: no mini level at index " + std::to_string(index) + " (" +
                    std::to_string(levels.size()) + " in the list)");
}

void MiniGame1::Update() {
    if (useDrag) DragMode();
    else TapMode();
}

// An effect counts as free while it is inactive in the hierarchy. Returns null when none is free,
// and callers then fit without an effect.
GameObject* MiniGame1::GetFitEffect() const {
    for (const Ref<GameObject>& effect : listOfFitEffect)
        if (effect && !effect->activeInHierarchy()) return effect.Get();
    return nullptr;
}

void MiniGame1::MoveDragPoint() {
    if (!dragPoint || !dragCamera) return;
    // Keep the point at its own depth from the camera, under the pointer.
    const float depth = dragCamera->WorldToScreenPoint(dragPoint->transform()->position()).z;
    const Vector3 pointer = Input::mousePosition();
    dragPoint->transform()->SetPosition(dragCamera->ScreenToWorldPoint({pointer.x, pointer.y, depth}));
}

// Needs dragObject to be set. The ray starts 3 units above the lipstick in world space but runs
// along the lipstick's own down axis, so a tilted model aims at a tilt.
bool MiniGame1::CastBelowDragged(RaycastHit& hit) const {
    Transform* t = dragObject->transform();
    return Physics::Raycast(t->position() + Vector3{0, 3, 0}, -t->up(), hit, kRayLength);
}

void MiniGame1::DragMode() {
    if (Input::GetMouseButtonDown(0) && !dragObject && cam) {
        RaycastHit hit;
        if (Physics::Raycast(Physics::PointerRay(*cam), hit, kRayLength) && hit.gameObject() &&
            IsPickable(*hit.gameObject())) {
            GameObject* picked = hit.gameObject();
            dragObject = picked;
            dragStartPos = picked->transform()->position();
            // With its collider off, the lipstick neither blocks the downward ray that looks for a
            // slot nor gets picked again.
            SetColliderOn(picked, false);
            // The point must be under the pointer before the lipstick is attached to it, or the
            // lipstick would jump along with the point's first move.
            MoveDragPoint();
            if (dragPoint) {
                Transform* t = picked->transform();
                t->SetParent(dragPoint->transform(), true);
                Vector3 local = t->localPosition();
                // Only the local height is zeroed, which levels the lipstick with the drag point;
                // x and z keep the offset from where it was grabbed.
                t->SetLocalPosition({local.x, 0, local.z});
            }
        }
    }
    if (Input::GetMouseButton(0) && dragObject) {
        MoveDragPoint();
        RaycastHit hit;
        if (helpHitCircle) {
            // The circle is centred on the hit object's position, not on the spot the ray struck,
            // and raised by 0.01 to sit just above it.
            helpHitCircle->transform()->SetPosition(CastBelowDragged(hit) ? hit.transform()->position() + Vector3{0, 0.01f, 0}
                                                                          : kOutOfSight);
        }
    }
    if (Input::GetMouseButtonUp(0)) Release();
}

GameObject* MiniGame1::PrepareSlot(GameObject* slot) {
    SetColliderOn(slot, false);
    GameObject* effect = GetFitEffect();
    if (effect) {
        effect->transform()->SetPosition(slot->transform()->position());
        Log::Info("Effect Found");
    } else {
        Log::Info("Effect is null");
    }
    return effect;
}

// Runs on every button release, so it must cope with nothing being held: then it just hides the
// circle. A drop over a slot fits the lipstick; a drop elsewhere, or over nothing, puts it back.
void MiniGame1::Release() {
    if (GameObject* dragged = dragObject.Get()) {
        RaycastHit hit;
        GameObject* slot = CastBelowDragged(hit) ? hit.gameObject() : nullptr;
        if (slot && IsSlot(*slot)) {
            // Held as a Ref and tested again in the callback, because the effect is used only when
            // the move ends.
            Ref<GameObject> effect(PrepareSlot(slot));
            TweenChain::Move(dragged, slot->transform()->position(), kFitTime).SetOnComplete([effect] {
                Log::Info("List of Effect");
                if (effect) effect->SetActive(true);
                Play(eSoundClipType::shade);
            });
            if (currentLevel) {
                // The laugh comes on the 3rd, 6th, 9th fit and so on; with totalToFill at 6, the
                // sixth fit both laughs and starts the ending.
                const int filled = ++currentLevel->filled;
                if (filled % 3 == 0) Play(eSoundClipType::girllaugh);
                if (filled >= currentLevel->totalToFill) {
                    Log::Info("All Filled");
                    StartRoutine(Ending());
                }
            }
            dragged->transform()->SetParent(nullptr, true);
        } else {
            dragged->transform()->SetParent(nullptr, true);
            // A returned lipstick gets its collider back so it can be picked up again; a fitted
            // one keeps it off and so stays in its slot.
            SetColliderOn(dragged, true);
            dragged->transform()->SetPosition(dragStartPos);
        }
    }
    if (helpHitCircle) helpHitCircle->transform()->SetPosition(kOutOfSight);
    dragObject = nullptr;
}

void MiniGame1::TapMode() {
    // This is true on every frame the button is held, not just the first. PrepareSlot turns the
    // slot's collider off, so holding still does not send a second lipstick to the same slot.
    if (!Input::GetMouseButton(0) || !cam) return;
    RaycastHit hit;
    if (!Physics::Raycast(Physics::PointerRay(*cam), hit, kRayLength) || !hit.gameObject()) return;
    GameObject* slot = hit.gameObject();
    Log::Info("Hitted " + slot->name);
    if (!IsSlot(*slot) || listOfLipstickToFit.empty()) return;
    Ref<GameObject> effect(PrepareSlot(slot));
    GameObject* lipstick = listOfLipstickToFit.front().Get();
    // Taken off the queue before the null check, so an unset entry is used up rather than blocking
    // the ones behind it.
    listOfLipstickToFit.erase(listOfLipstickToFit.begin());
    if (!lipstick) return;
    TweenChain::Move(lipstick, slot->transform()->position(), kTapFitTime).SetOnComplete([effect] {
        Log::Info("List of Effect");
        if (effect) effect->SetActive(true);
    });
    TweenChain::Rotate(lipstick, slot->transform()->localEulerAngles(), kTapFitTime).SetShortest(true);
    SetColliderOn(lipstick, false);
}

Routine MiniGame1::Ending() {
    // The 0.5 s wait outlasts the 0.1 s fit, so the last lipstick has landed before the success
    // sound; the page follows 1.5 s later, 2 s after the final drop.
    co_await WaitForSeconds(kSuccessDelay);
    Play(eSoundClipType::success);
    if (finishEffect) finishEffect->SetActive(true);
    co_await WaitForSeconds(kPageDelay);

    // Sent before the counters advance, so the event names the level just finished. The stored
    // level may now run past the list; the next Start wraps it.
    Analytics::NewProgressionEvent(ProgressionStatus::Complete, ProgressionMiniLevel(), ProgressionGlobalMiniLevel());
    GameData::SetMiniLevel(GameData::GetMiniLevel() + 1);
    GameData::SetGlobalMiniLevel(GameData::GetGlobalMiniLevel() + 1);
    if (LevelCompleted* page = levelCompletedPage.Get()) {
        page->currentMoney = kLevelCoins;
        // The page pays only a claim's bonus on top of money already credited, as after a runner level; so the
        // level's coins are credited here, once per page (a later ending finds the page open and pays nothing).
        if (!page->gameObject()->activeSelf()) GameData::SetCoins(GameData::GetCoins() + kLevelCoins);
        page->gameObject()->SetActive(true);
    }
}

}  // namespace lip
