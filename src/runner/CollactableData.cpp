/*
 * Turns a pickup into a link of the chain the player carries. AttachIt joins it, Update then eases
 * it towards the link before it, and OnTriggerEnter decides whether a contact ends its run or is
 * passed to the player; GrabBy takes it out of the chain again. id is its place in the player's
 * collectedItems and costOfMine its own worth, while currentMoney in GameManager is the sum shared
 * by the items.
 */
#include "runner/CollactableData.h"

#include "game/FeedbackEffects.h"
#include "game/GameManager.h"
#include "game/SoundManager.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "runner/Player.h"

namespace lip {

LIP_REGISTER_COMPONENT(CollactableData)

Player* CollactableData::currentPlayer() const { return currentPlayer_.Get(); }

// The old tag goes, so a check for it no longer matches an item already carried. id and
// collectedItems are not set here, though Update needs both to find the link ahead.
void CollactableData::AttachIt(Player* p) {
    gameObject()->tag = "Untagged";
    currentPlayer_ = p;
    isAttached = true;
    if (p && p->playerParent) transform()->SetParent(p->playerParent.Get(), true);
    if (collider) collider->SetEnabled(true);
    costOfMine = 1;
    if (GameManager* gm = GameManager::instance) {
        gm->currentMoney += 1;
        gm->UpdateMoneyTag();
    }
}

void CollactableData::UpdateObjectToFollow() {
    GameManager* gm = GameManager::instance;
    Player* player = gm ? gm->CurrentPlayer.Get() : nullptr;
    if (!player) return;
    if (id <= 0) {
        objectToFollow = player->gameObject();
    } else if (id - 1 < static_cast<int>(player->collectedItems.size())) {
        CollactableData* leader = player->collectedItems[static_cast<size_t>(id - 1)].Get();
        objectToFollow = leader ? leader->gameObject() : nullptr;
    }
}

void CollactableData::Update() {
    GameManager* gm = GameManager::instance;
    if (!gm || gm->globalStop || !isAttached) return;
    Player* player = gm->CurrentPlayer.Get();
    if (!player) return;
    const auto& chain = player->collectedItems;
    const int carried = static_cast<int>(chain.size());
    if (id >= carried) UpdateObjectToFollow();

    Vector3 target;
    float rate;
    Transform* leaderTransform = nullptr;
    // A link with a live one ahead aims kSpacing beyond it on z; the first link, or one whose
    // leader is missing, aims at the player's own position.
    if (id >= 1 && id < carried && chain[static_cast<size_t>(id - 1)]) {
        CollactableData* leader = chain[static_cast<size_t>(id - 1)].Get();
        objectToFollow = leader->gameObject();
        leaderTransform = leader->transform();
        rate = kFollowRate;
        target = leaderTransform->position() + Vector3{0, 0, kSpacing};
    } else {
        objectToFollow = player->gameObject();
        leaderTransform = player->transform();
        rate = kLeadRate;
        target = leaderTransform->position();
    }
    // Taking x from the link ahead makes a sidestep run down the chain with a delay. Past TrackEnd
    // x is 0 instead, so the links line up.
    currentX_ = isFinish_ ? 0.0f : leaderTransform->position().x;
    target.x = currentX_;
    nextPos_ = Vector3::Slerp(transform()->position(), target, Time::deltaTime() * rate);
    transform()->SetPosition(nextPos_);
}

void CollactableData::OnTriggerEnter(Collider* other) {
    if (!other) return;
    GameObject* go = other->gameObject();
    if (isAttached) {
        // This does not return, so the player hears of TrackEnd too, whereas EndPoint and
        // obstacles are dealt with here.
        if (go->name == "TrackEnd") isFinish_ = true;
        if (go->name == "EndPoint") {
            gameObject()->SetActive(false);
            return;
        }
        if (go->tag.find("Obstacles") != std::string::npos) {
            if (GameManager* gm = GameManager::instance)
                gm->LoadEffectAt(obstacleEffectPoint ? obstacleEffectPoint->transform() : transform(), "ObstacleHit");
            gameObject()->SetActive(false);
            Player* carrier = currentPlayer_.Get();
            GrabBy(nullptr, "Lose");
            FeedbackEffects::LostAtObstacle(carrier);
            return;
        }
    }
    if (Player* p = currentPlayer_.Get()) p->OnChildTriggerEnter(other);
}

// Clearing isAttached stops Update from pulling the item back. Of the two ids only a sale lowers
// the shared sum here: an item attached for 1 and given a holder worth 5 takes 6 off.
void CollactableData::GrabBy(GameObject* /*machine*/, const std::string& grabId) {
    if (collider) collider->SetEnabled(false);
    isAttached = false;
    if (Player* p = currentPlayer_.Get()) p->RemoveFromCollectable(gameObject());
    transform()->SetParent(nullptr, true);
    if (grabId == "Sale") {
        if (GameManager* gm = GameManager::instance) {
            gm->currentMoney -= costOfMine;
            gm->UpdateMoneyTag();
        }
    } else if (grabId == "Lose") {
        if (SoundManager::instance) SoundManager::instance->PlayClip(eSoundClipType::lossLipstic);
    }
}

void CollactableData::ChangeHolderTO(const std::vector<Ref<Renderer>>& ren, int costIncreaseBy) {
    costOfMine += costIncreaseBy;
    if (GameManager* gm = GameManager::instance) {
        gm->currentMoney += costIncreaseBy;
        gm->UpdateMoneyTag();
    }
    // Only the first renderer on each side matters; if either is missing the look stays, though
    // the worth has already risen.
    if (!renHolder.empty() && renHolder[0] && !ren.empty() && ren[0])
        renHolder[0]->SetSharedMaterial(ren[0]->sharedMaterial());
}

// A shadeId of -1 asks for a new shape in the present shade; another value sets the shade. Both
// then show the shape at shapeId.
void CollactableData::EnableShadeWithColor(int shadeId, int shapeId, int costIncreaseBy) {
    GameManager* gm = GameManager::instance;
    if (shadeId != -1) {
        currentShadeId = shadeId;
        costOfMine += costIncreaseBy;
        if (SoundManager::instance) SoundManager::instance->PlayClip(eSoundClipType::shade);
        if (gm) {
            gm->currentMoney += 1;
            gm->UpdateMoneyTag();
        }
    } else {
        // An unshaded lipstick cannot change shape.
        if (currentShadeId == -1) return;
        costOfMine += costIncreaseBy;
        if (gm) {
            gm->currentMoney += costIncreaseBy;
            gm->UpdateMoneyTag();
        }
        if (SoundManager::instance) SoundManager::instance->PlayClip(eSoundClipType::shape);
    }
    // Hidden shapes are tinted too. With 4 of them, shapeId 2 shows only index 2; an index outside
    // the list hides them all and keeps currentShapeId.
    for (size_t i = 0; i < renShade.size(); ++i) {
        Renderer* r = renShade[i].Get();
        if (!r) continue;
        if (gm) {
            if (Material* m = r->material()) {
                m->SetColor("_Color", gm->ShadeColor(currentShadeId));
                m->SetColor("_V_CW_Rim_Color", gm->ShadeRimColor(currentShadeId));
            }
        }
        bool shown = static_cast<int>(i) == shapeId;
        r->gameObject()->SetActive(shown);
        if (shown) currentShapeId = shapeId;
    }
    if (gm) FeedbackEffects::Recoloured(gameObject(), gm->ShadeColor(currentShadeId));
}

}  // namespace lip
