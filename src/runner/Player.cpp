/*
 * Moves the runner along the track, reacts to what it touches and, at a painting end, feeds the
 * carried lipsticks' colours to the brush. Update runs in phases chosen by flags that the trigger
 * and collision handlers raise: running, dead (die), then finished (finish), where FinishEvent has
 * prepared the colours and raised startanim_. Forward motion goes to the parent and sideways
 * motion to this object's local position. collectedItems is the chain in order, and each
 * lipstick's id is its index there, so code that adds or removes entries must keep the two in
 * step.
 */
#include "runner/Player.h"

#include "game/FeedbackEffects.h"
#include "game/GameManager.h"
#include "game/SoundManager.h"
#include "painting/Kroma_PaintBetween.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/motion/TweenArgs.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/render/MeshRenderer.h"
#include "runner/EndMountain.h"

namespace lip {

LIP_REGISTER_COMPONENT(Player)

namespace {
void PlaySound(eSoundClipType type) {
    if (SoundManager::instance) SoundManager::instance->PlayClip(type);
}
void DisableCollider(GameObject* go) {
    if (!go) return;
    if (auto* c = go->GetComponent<Collider>()) c->SetEnabled(false);
}
}  // namespace

void Player::Start() {
    playerParent = transform()->parent();
    SetPlayerByMode();
}

void Player::SetPlayerByMode() {
    GameManager* gm = GameManager::instance;
    if (gm && !gm->gameStart) modeIndex = gm->modeindex;
}

void Player::Update() {
    GameManager* gm = GameManager::instance;
    if (!gm) return;
    modeIndex = gm->modeindex;
    SetPlayerByMode();
    // The mode is refreshed even when the rest is held: before the game starts or under globalStop
    // there is no steering, no death handling and no painting.
    if (gm->globalStop || !gm->gameStart) return;

    Transform* self = transform();
    Vector3 local = self->localPosition();
    Transform* camera = cam ? cam->transform() : nullptr;
    Vector3 camPos = camera ? camera->position() : Vector3{};
    float dt = Time::deltaTime();

    if (!finish) {
        if (die) {
            self->SetLocalEulerAngles({0, 180, 0});
            if (anim && !anim->GetBool("Die")) anim->SetBool("Die", true);
            // This branch runs in each frame after death, so the flag keeps the effect and the
            // retry button's routine to one start.
            if (!retryScheduled_) {
                retryScheduled_ = true;
                FeedbackEffects::Death(camera ? camera->gameObject() : nullptr);
                StartRoutine(ShowRetryLater());
            }
            return;
        }

        const float sideRate = playerFeature ? playerFeature->leftRightSpeed : 0.0f;
        const float forwardSpeed = playerFeature ? playerFeature->forwardSpeed : 0.0f;
        Vector3 next = local;
        // Without input the camera keeps its x and only moves forward.
        float camX = camPos.x;
        // The arrow keys stand in for a drag on the desktop, so holding one steers like a held finger.
        bool held = Input::GetMouseButton(0) || Input::GetAxisRaw("Horizontal") != 0.0f;
        if (held) {
            float h = Input::GetAxis("Horizontal") + Input::GetAxisRaw("Mouse X");
            float sensitivity = playerFeature ? playerFeature->touchSensitivity : 0.0f;
            currentPos_ = self->position() + Vector3::Right() * (h * sensitivity);
            if (currentPos_.x >= boundaryX.y) currentPos_.x = boundaryX.y;
            else if (currentPos_.x <= boundaryX.x) currentPos_.x = boundaryX.x;
            // Past "TrackEnd" a held input steers to the middle, whatever the drag.
            if (isFinish) currentPos_.x = 0;
            // Only x differs between the two vectors, so this eases sideways alone. With a
            // sideRate of 10, a 0.02 s frame covers 0.2 of the gap.
            next = local + (Vector3{currentPos_.x, local.y, local.z} - local) * MathUtil::Clamp01(dt * sideRate);

            float worldX = self->position().x;
            // The camera aims for one of three lanes instead of copying the runner: x = 0.9 gives
            // lane 1, x = 0.5 gives lane 0. At 0.6 of the side rate it trails the steering.
            float lane = worldX > 0.7f ? 1.0f : (worldX < -0.7f ? -1.0f : 0.0f);
            camX = camPos.x + (lane - camPos.x) * MathUtil::Clamp01(dt * sideRate * 0.6f);
        }

        if (playerParent) playerParent->SetPosition(playerParent->position() + Vector3::Forward() * (dt * forwardSpeed));
        // The camera advances by the same distance as the parent, which keeps the gap between them
        // constant until "StopCamera" is touched.
        if (camera && !stopCameraMove_)
            camera->SetPosition(Vector3{camX, camPos.y, camPos.z} + Vector3::Forward() * (dt * forwardSpeed));
        self->SetLocalPosition(next);
    }

    if (startanim_) ApplyLibstis();
}

Routine Player::ShowRetryLater() {
    co_await WaitForSeconds(retryDelay);
    if (retryButton) retryButton->SetActive(true);
}

void Player::OnTriggerEnter(Collider* other) {
    if (!other) return;
    GameObject* go = other->gameObject();
    const std::string& name = go->name;
    const std::string& tag = go->tag;

    if (name == "TrackEnd") isFinish = true;
    if (name == "EndPoint") {
        // EndMountain places the player object during the climb, so the steering in Update has to
        // stop first.
        SetEnabled(false);
        if (EndMountain* mountain = EndMountain::instance) {
            int money = GameManager::instance ? GameManager::instance->currentMoney : 0;
            // Integer division drops the remainder: 95 money climbs 9 boxes.
            mountain->till = money / 10;
            mountain->startIt = true;
        }
        return;
    }
    if (name == "StopCamera") {
        stopCameraMove_ = true;
        return;
    }
    // Any tag containing "Obstacles" costs the runner its own shade. The differently spelled
    // "Obsticadl" below costs a lipstick or the run, so the spellings must stay distinct.
    if (tag.find("Obstacles") != std::string::npos) {
        EmptyOut();
        return;
    }
    if (tag == "Collectable") {
        PlaySound(eSoundClipType::collected);
        // Switched off first, so the same trigger child does not report a second pickup.
        DisableCollider(go);
        SetSubPlayers(go);
        FeedbackEffects::Collected(go, moneyTag.Get());
    }
    if (tag == "Obsticadl" && !die) {
        // Hiding the obstacle makes it count once. An empty chain ends the run; otherwise the last
        // lipstick is lost.
        go->SetActive(false);
        if (collectedItems.empty()) die = true;
        else PlayerHit();
    }
    if (tag == "Finish") {
        DisableCollider(go);
        finish = true;
        FinishEvent();
    }
}

// Unlike the "Obsticadl" trigger, a solid hit ends the run however many lipsticks are carried.
void Player::OnCollisionEnter(const Collision& collision) {
    GameObject* go = collision.gameObject();
    if (go && go->tag == "Obstical" && !die) die = true;
}

// Takes the same steps as the "Collectable" branch of OnTriggerEnter; a change to one belongs in
// the other too.
void Player::OnChildTriggerEnter(Collider* other) {
    if (!other || other->gameObject()->tag != "Collectable") return;
    PlaySound(eSoundClipType::collected);
    DisableCollider(other->gameObject());
    SetSubPlayers(other->gameObject());
    FeedbackEffects::Collected(other->gameObject(), moneyTag.Get());
}

void Player::SetSubPlayers(GameObject* obj) {
    // Lipsticks join the chain in mode 3 only; in other modes the callers still play the sound and
    // effect.
    if (modeIndex != 3 || !obj) return;
    // obj is the trigger child, while the lipstick component sits on its parent.
    Transform* root = obj->transform()->parent();
    if (!root) return;
    root->SetParent(transform(), true);
    auto* item = root->gameObject()->GetComponent<CollactableData>();
    if (!item || item->isAttached) return;
    // The size before the push is the new item's index: with 3 carried it gets id 3. The follow
    // target is worked out last, when both the id and the list are up to date.
    item->id = static_cast<int>(collectedItems.size());
    item->AttachIt(this);
    collectedItems.push_back(item);
    item->UpdateObjectToFollow();
}

// Drops the first entry that is gone or no longer attached, so the caller clears isAttached
// beforehand; the argument plays no part. One call removes at most one entry, then renumbers the
// rest: losing index 1 of 4 leaves ids 0, 1 and 2.
void Player::RemoveFromCollectable(GameObject* /*obj*/) {
    for (size_t i = 0; i < collectedItems.size(); ++i) {
        CollactableData* item = collectedItems[i].Get();
        if (item && item->isAttached) continue;
        collectedItems.erase(collectedItems.begin() + static_cast<std::ptrdiff_t>(i));
        break;
    }
    for (size_t i = 0; i < collectedItems.size(); ++i) {
        if (CollactableData* item = collectedItems[i].Get()) {
            item->id = static_cast<int>(i);
            item->UpdateObjectToFollow();
        }
    }
}

void Player::EmptyOut() {
    for (const Ref<Renderer>& r : renShade)
        if (r) r->gameObject()->SetActive(false);
    // Money is taken only if a shade was worn. The reset to -1 below makes a second obstacle free
    // until the runner is coloured again.
    if (currentShadeId_ != -1 && GameManager::instance) {
        GameManager::instance->currentMoney -= 1;
        GameManager::instance->UpdateMoneyTag();
    }
    currentShadeId_ = -1;
}

void Player::PlayerHit() {
    Log::Error("removetime");
    if (collectedItems.empty()) return;
    // Taking the end of the chain leaves the other ids valid without renumbering. The entry leaves
    // the list before its object is destroyed, and the effect is placed while its transform still
    // exists.
    Ref<CollactableData> last = collectedItems.back();
    collectedItems.pop_back();
    if (last) {
        if (GameManager* gm = GameManager::instance) gm->LoadEffectAt(last->transform(), "ObstacleHit");
        Destroy(last->gameObject());
    }
    PlaySound(eSoundClipType::lossLipstic);
    FeedbackEffects::LostAtObstacle(this);
    if (collectedItems.size() >= 2) Log::Error("removetime");
}

namespace {
// The colour a carried lipstick paints with: its own renderer's, else its visible shape's.
Color LipstickColour(CollactableData* item) {
    if (auto* r = item->GetComponent<MeshRenderer>())
        if (Material* m = r->material()) return m->color();
    int shape = item->currentShapeId;
    if (shape >= 0 && shape < static_cast<int>(item->renShade.size()) && item->renShade[static_cast<size_t>(shape)])
        if (Material* m = item->renShade[static_cast<size_t>(shape)]->material()) return m->color();
    return Color{1, 1, 1, 1};
}
}  // namespace

void Player::FinishEvent() {
    for (const Ref<CollactableData>& ref : collectedItems) {
        CollactableData* item = ref.Get();
        if (!item) continue;
        if (mainPlayer) item->transform()->SetParent(mainPlayer->transform(), true);
        // Colours already in the list come first, and lipsticks fill it up to the number carried.
        // With 1 preset and 3 carried, the first two lipsticks add theirs and the third adds none.
        if (applyColours.size() < collectedItems.size()) applyColours.push_back(LipstickColour(item));
    }
    if (mainPlayer && movetopoint) {
        Transform* body = mainPlayer->transform();
        // Scale and rotation snap to the target pose at once, while the position glides for 1 s in
        // local space, unaffected by the time scale.
        body->SetLocalScale(movetopoint->localScale());
        TweenArgs::MoveTo(mainPlayer.Get(), {{"position", movetopoint->localPosition()},
                                             {"islocal", true},
                                             {"time", 1.0f},
                                             {"easetype", easeType},
                                             {"ignoretimescale", true}});
        body->SetRotation(movetopoint->rotation());
    }
    startanim_ = true;
}

void Player::ApplyLibstis() {
    SetColour();
    StartRoutine(EnableWalkerLater());
}

Routine Player::EnableWalkerLater() {
    // At normal time scale the 1 s glide to the finish pose is over before the walker sets off.
    co_await WaitForSeconds(1.2);
    if (splineWalker) splineWalker->SetEnabled(true);
}

void Player::SetColour() {
    // Moves to the next colour each time progress passes the threshold, which then rises by a
    // quarter of the spline: after a change at 0.25 the next comes past 0.5. One call changes at
    // most one colour.
    if (!splineWalker || splineWalker->progress <= applycapicaty_) return;
    // Out of colours: the brush keeps the one it has.
    if (colorindex_ >= static_cast<int>(applyColours.size())) return;
    GameManager* gm = GameManager::instance;
    if (gm && gm->brush) gm->brush->Brush.Color = applyColours[static_cast<size_t>(colorindex_)];
    colorindex_ += 1;
    applycapicaty_ += 0.25f;
}

void Player::ChangeHolderTO(const std::vector<Ref<Renderer>>& ren) {
    // The two lists pair up by index; a holder part without a counterpart keeps its materials.
    for (size_t i = 0; i < renHolder.size(); ++i) {
        if (!renHolder[i] || i >= ren.size() || !ren[i]) continue;
        renHolder[i]->SetSharedMaterials(ren[i]->sharedMaterials());
    }
}

// An id of -1 changes the shape and keeps the shade: after shade 2, a call with -1 and shape 1
// shows shape 1 in shade 2. With no shade yet, such a call does nothing, not even the sound.
void Player::EnableShadeWithColor(int id, int shapeId) {
    if (id != -1) currentShadeId_ = id;
    if (id == -1 && currentShadeId_ == -1) return;
    PlaySound(id == -1 ? eSoundClipType::shape : eSoundClipType::shade);
    GameManager* gm = GameManager::instance;
    if (gm) FeedbackEffects::Recoloured(gameObject(), gm->ShadeColor(currentShadeId_));
    for (size_t i = 0; i < renShade.size(); ++i) {
        Renderer* r = renShade[i].Get();
        if (!r) continue;
        if (gm) {
            if (Material* m = r->material()) {
                m->SetColor("_Color", gm->ShadeColor(currentShadeId_));
                m->SetColor("_V_CW_Rim_Color", gm->ShadeRimColor(currentShadeId_));
            }
        }
        // Only the renderer at shapeId stays visible; an index outside the list hides them all.
        r->gameObject()->SetActive(static_cast<int>(i) == shapeId);
    }
}

void Player::HandleFollowPoint() {
    if (!followPoint) return;
    // Only z is given, so the point slides along its parent's forward axis.
    TweenArgs::MoveTo(followPoint.Get(), {{"z", offsetCameraForward},
                                          {"islocal", true},
                                          {"time", 0.2f},
                                          {"delay", 0.0f},
                                          {"easetype", std::string("linear")}});
}

void Player::SetIsChild(bool val) {
    if (anim) anim->SetBool("IsChild", val);
}

}  // namespace lip
