#include "game/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "game/GameManager.h"
#include "minigame/MiniGame1.h"
#include "platform/ads/SimulatedAdNetwork.h"
#include "platform/core/Engine.h"
#include "platform/core/Screen.h"
#include "platform/input/Input.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiEventSystem.h"
#include "runner/CollactableData.h"
#include "runner/Player.h"
#include "runner/machines/ArmMachine.h"
#include "runner/machines/FireMachine.h"
#include "runner/machines/GateMachine.h"
#include "runner/machines/HolderMachine.h"
#include "runner/machines/RainbowMachine.h"
#include "runner/machines/ShadeMachine.h"
#include "runner/machines/TriggerMachine.h"

namespace lip {

namespace {

// Buttons that carry a level forward, the start scene's accept and the big ad's close included; anything else
// (pause, claim, more games) is left alone.
bool AdvancesTheGame(const Button& b) {
    static constexpr std::string_view kMethods[] = {"TapToPlay",       "ButtonRetry",   "LevelCompletedEnd",
                                                    "ButtonNoThanks",  "ButtonGetOnly", "ButtonNext",
                                                    "Next",            "ButtonContinue", "ButtonSkip",
                                                    "ButtonLeaderboardNext", "PlayMiniGame",
                                                    "ButtonCloseBigAd"};
    for (const ButtonCall& call : b.onClick)
        for (std::string_view m : kMethods)
            if (call.method == m) return true;
    return false;
}

bool Calls(const Button& b, std::string_view method) {
    for (const ButtonCall& call : b.onClick)
        if (call.method == method) return true;
    return false;
}

bool Contains(const std::string& name, std::string_view part) { return name.find(part) != std::string::npos; }

// What the bonus game would take now: a loose lipstick or a slot still open (a filled slot's collider is off).
bool Ready(const GameObject& go, bool slot) {
    const bool named = slot ? Contains(go.name, "Static") : Contains(go.name, "Lipstick") && !Contains(go.name, "Static");
    if (!named) return false;
    const Collider* c = go.GetComponent<Collider>();
    return c && c->enabled();
}

// Whether a press at the button's centre would reach it: a page drawn over it (the loading page over the consent
// page, say) takes the press instead.
bool WouldReach(const Button& b) {
    auto* rect = b.GetComponent<RectTransform>();
    UiEventSystem* events = UiEventSystem::Current();
    if (!rect || !events) return true;
    Rect r = rect->ScreenRect();
    Graphic* hit = events->Raycast({r.x + r.width * 0.5f, r.y + r.height * 0.5f});
    return hit && hit->transform()->IsChildOf(b.transform());
}

bool IsObstacle(const GameObject& go) {
    return go.tag == "Obstical" || go.tag == "Obsticadl" || go.tag.find("Obstacles") != std::string::npos;
}

// What sending the line through a machine's zone is worth, growing with the line: positive for the ones that
// raise the lipsticks' value, negative for the ones that take lipsticks, and for the selling belt (a sale only
// moves money from the tally to the coins, and a face pays in rank for every lipstick that reaches it), zero for
// zones that do neither (the fire's start zone, the face).
float MachineWorth(const TriggerMachine& zone, int carried) {
    Machine* m = zone.machine.Get();
    if (!m) return 0;
    const float n = static_cast<float>(carried);
    if (auto* shade = dynamic_cast<ShadeMachine*>(m)) {
        if (shade->shadeId == -1) return carried > 0 ? std::min(1.0f + 0.5f * n, 10.0f) : 0.0f;
        return std::min(1.0f + 0.4f * n, 10.0f);
    }
    if (dynamic_cast<RainbowMachine*>(m)) return std::min(1.0f + 0.3f * n, 8.0f);
    if (dynamic_cast<HolderMachine*>(m)) return std::min(1.0f + 0.6f * n, 12.0f);
    if (auto* arm = dynamic_cast<ArmMachine*>(m)) return arm->noOfLipstickToGrap > 0 ? -(3.0f + 0.2f * n) : 0.0f;
    if (dynamic_cast<FireMachine*>(m)) return zone.actionId == FireMachine::kStartZone ? 0.0f : -(8.0f + 0.5f * n);
    if (auto* gate = dynamic_cast<GateMachine*>(m))
        return gate->gateType == eGateType::elevatorBelt ? -(2.0f + 0.2f * n) : 0.0f;
    return 0;
}

}  // namespace

// Inactive objects are listed too, and ChooseLane skips them while they stay inactive: a machine's working volume
// or an obstacle switched on mid-level then counts from that frame, not from the next listing, which made the
// lane chosen there depend on when the last listing happened to fall.
void Autopilot::Relist() {
    hazards_.clear();
    lipsticks_.clear();
    Engine::Current()->world().ForEachObject([&](GameObject* go) {
        if (IsObstacle(*go) || go->GetComponent<TriggerMachine>()) {
            if (auto* c = go->GetComponent<Collider>()) hazards_.push_back(c);
        } else if (auto* item = go->GetComponent<CollactableData>()) {
            lipsticks_.push_back(item);
        }
    });
}

float Autopilot::ChooseLane(const Player& player) const {
    const Vector3 at = player.transform()->position();
    const bool chainEmpty = player.collectedItems.empty();
    const float chainLength = 0.6f * static_cast<float>(player.collectedItems.size());
    const float lo = player.boundaryX.x, hi = player.boundaryX.y;

    // What a lane costs: the character's own hazards close ahead weigh most (a killing one rules the lane out);
    // those the chain in front would meet cost a little, as they only knock lipsticks off.
    struct Hazard { float x, halfWidth, cost; };
    std::vector<Hazard> hazards;
    // Machines the line should go through: the lane pays while the whole line fits in the zone.
    std::vector<Hazard> lures;
    for (const Ref<Collider>& ref : hazards_) {
        Collider* c = ref.Get();
        if (!c || !c->enabled() || !c->gameObject()->activeInHierarchy()) continue;
        Bounds b = c->bounds();
        float dz = b.center.z - b.extents.z - at.z;  // until the character reaches its near side
        if (b.center.z + b.extents.z < at.z - 0.5f || dz > chainLength + 8.0f) continue;
        dz = std::max(dz, 0.0f);
        if (const auto* zone = c->gameObject()->GetComponent<TriggerMachine>()) {
            // The line ahead meets the zone first, so it counts from a line's length away; nearer counts more.
            const float worth = MachineWorth(*zone, static_cast<int>(player.collectedItems.size()));
            const float nearness = 1.0f - 0.5f * dz / (chainLength + 8.0f);
            if (worth > 0) lures.push_back({b.center.x, b.extents.x, worth * nearness});
            else if (worth < 0) hazards.push_back({b.center.x, b.extents.x, -worth * nearness});
            continue;
        }
        const std::string& tag = c->gameObject()->tag;
        bool kills = tag == "Obstical" || (tag == "Obsticadl" && chainEmpty);
        float cost = 0;
        if (dz < 7.0f) cost += (kills ? 1000.0f : 30.0f) * (1.0f - dz / 8.0f);
        if (!kills && dz < chainLength + 3.0f) cost += 4.0f / (1.0f + dz);
        if (cost > 0) hazards.push_back({b.center.x, b.extents.x, cost});
    }
    std::vector<Vector3> ahead;
    for (const Ref<CollactableData>& ref : lipsticks_) {
        CollactableData* item = ref.Get();
        if (!item || item->isAttached || !item->gameObject()->activeInHierarchy()) continue;
        Vector3 p = item->transform()->position();
        if (p.z > at.z + 0.5f && p.z < at.z + 14.0f) ahead.push_back(p);
    }

    float best = at.x, bestScore = -1e30f;
    for (float lane = lo; lane <= hi + 1e-4f; lane += 0.25f) {
        float score = -0.05f * std::fabs(lane - at.x);
        for (const Vector3& p : ahead) {
            float d = lane - p.x;
            score += std::exp(-d * d / 0.3f) * (1.0f + 2.0f / (1.0f + (p.z - at.z)));
        }
        for (const Hazard& h : hazards)
            if (std::fabs(lane - h.x) < h.halfWidth + 0.6f) score -= h.cost;
        for (const Hazard& m : lures)
            if (std::fabs(lane - m.x) < std::max(m.halfWidth - 0.3f, 0.1f)) score += m.cost;
        if (score > bestScore) {
            bestScore = score;
            best = lane;
        }
    }
    return best;
}

Button* Autopilot::ButtonToPress() {
    if (sceneFrame_ % kButtonScanEvery != 0) return nullptr;
    Button* found = nullptr;
    for (Button* b : Engine::Current()->world().FindObjectsOfType<Button>()) {
        if (!b->interactable || !b->enabled() || !AdvancesTheGame(*b) || !WouldReach(*b)) continue;
        // The bonus game's offer is taken with its video; only when no video comes does the way out count.
        if (Calls(*b, "PlayMiniGame")) {
            if (b != offerButton_.Get()) {
                offerButton_ = b;
                offerPresses_ = 0;
            }
            if (offerPresses_ < kOfferTries) {
                found = b;
                break;
            }
            continue;
        }
        if (!found) found = b;
    }
    const Handle foundHandle = found ? found->GetHandle() : Handle{};
    if (foundHandle != seenButton_) {
        seenButton_ = foundHandle;
        seenFrames_ = 0;
        return nullptr;
    }
    seenFrames_ += kButtonScanEvery;
    if (!found || seenFrames_ < kButtonPatience) return nullptr;
    seenFrames_ = 0;
    return found;
}

void Autopilot::Release(InputState& input) {
    if (!holding_) return;
    input.PointerUp(pointer_.x, pointer_.y);
    holding_ = false;
}

void Autopilot::Steer(Player& player, InputState& input) {
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    // A drag that wandered off the screen starts again from the middle, as a thumb would.
    if (holding_ && (pointer_.x < 0 || pointer_.x > w)) {
        Release(input);
        return;
    }
    if (!holding_) {
        pointer_ = {w * 0.5f, h * 0.25f};
        input.PointerDown(pointer_.x, pointer_.y);
        holding_ = true;
        return;
    }
    float sensitivity = player.playerFeature ? player.playerFeature->touchSensitivity : 0.0f;
    if (sensitivity <= 0) return;
    float lane = ChooseLane(player);
    float dx = lane - player.transform()->position().x;
    // The drag of one frame moves the steering target by pixels x the axis scale x the sensitivity.
    float pixels = std::clamp(dx / (InputState::kMouseAxisScale * sensitivity), -80.0f, 80.0f);
    pointer_.x += pixels;
    input.PointerMove(pointer_.x, pointer_.y);
}

void Autopilot::FitLipsticks(MiniGame1& game, InputState& input) {
    Camera* cam = game.cam.Get();
    Camera* dragCam = game.dragCamera.Get();
    GameObject* point = game.dragPoint.Get();
    const bool pageOpen = game.levelCompletedPage && game.levelCompletedPage->gameObject()->activeInHierarchy();
    if (!cam || !dragCam || !point || pageOpen) {
        Release(input);
        fit_ = Fit::Idle;
        return;
    }
    if (fit_ != Fit::Idle && fit_ != Fit::Settling && (!holding_ || !fitLipstick_ || !fitSlot_)) {
        // An ad took the pointer, or the pieces went away: start over.
        Release(input);
        fit_ = Fit::Settling;
        fitFrame_ = 0;
    }
    switch (fit_) {
        case Fit::Idle: {
            GameObject* lipstick = nullptr;
            GameObject* slot = nullptr;
            Engine::Current()->world().ForEachActiveObject([&](GameObject* go) {
                if (!lipstick && Ready(*go, false)) lipstick = go;
                if (!slot && Ready(*go, true)) slot = go;
            });
            if (!lipstick || !slot) return;
            fitLipstick_ = lipstick;
            fitSlot_ = slot;
            // Press on the middle of the lipstick's collider, where the camera's ray is sure to meet it.
            fitFrom_ = cam->WorldToScreenPoint(lipstick->GetComponent<Collider>()->bounds().center).xy();
            pointer_ = fitFrom_;
            input.PointerDown(pointer_.x, pointer_.y);
            holding_ = true;
            fit_ = Fit::Picked;
            return;
        }
        case Fit::Picked: {
            if (game.dragObject.Get() != fitLipstick_.Get()) {
                Release(input);
                fit_ = Fit::Settling;
                fitFrame_ = 0;
                return;
            }
            // The carried lipstick hangs at a fixed sideways offset from the drag point, which stays at its depth
            // from the drag camera: find the point of that plane that holds the lipstick right over the slot.
            Transform* view = dragCam->transform();
            const Vector3 eye = view->position(), forward = view->forward();
            const Vector3 at = point->transform()->position();
            const Vector3 offset = fitLipstick_->transform()->position() - at;
            const Vector3 slotAt = fitSlot_->transform()->position();
            Vector3 want{slotAt.x - offset.x, at.y, slotAt.z - offset.z};
            if (std::fabs(forward.y) > 1e-3f) {
                const float depth = Vector3::Dot(forward, at - eye);
                want.y = eye.y + (depth - forward.x * (want.x - eye.x) - forward.z * (want.z - eye.z)) / forward.y;
            }
            fitTo_ = dragCam->WorldToScreenPoint(want).xy();
            fitFrame_ = 0;
            fit_ = Fit::Carrying;
            return;
        }
        case Fit::Carrying: {
            ++fitFrame_;
            const float t = std::min(static_cast<float>(fitFrame_) / kDragFrames, 1.0f);
            pointer_ = fitFrom_ + (fitTo_ - fitFrom_) * t;
            input.PointerMove(pointer_.x, pointer_.y);
            if (fitFrame_ >= kDragFrames + 4) {  // hold still over the slot a moment, then let go
                Release(input);
                fit_ = Fit::Settling;
                fitFrame_ = 0;
            }
            return;
        }
        case Fit::Settling:
            if (++fitFrame_ >= kSettleFrames) fit_ = Fit::Idle;
            return;
    }
}

void Autopilot::Apply(int64_t /*frame*/, InputState& input) {
    if (!Engine::Current()) return;
    GameManager* gm = GameManager::instance;
    const Handle gmHandle = gm ? gm->GetHandle() : Handle{};
    if (gmHandle != listedFor_) {
        listedFor_ = gmHandle;
        sceneFrame_ = 0;
        listedAt_ = 0;
        Relist();
    } else if (++sceneFrame_ == 1) {
        // The manager's start on the scene's first frame builds the chosen level's track, after the listing above.
        Relist();
    }
    // A full-screen ad owns the pointer: sit it out and close it once its countdown is over, as a player would.
    if (auto* ads = dynamic_cast<SimulatedAdNetwork*>(&AdNetwork::Agent());
        ads && ads->showing() != SimulatedAdNetwork::Showing::None) {
        if (holding_) Release(input);
        if (ads->remainingSeconds() <= 0) ads->CloseAd();
        return;
    }
    if (click_ == Click::Down) {
        input.PointerUp(clickAt_.x, clickAt_.y);
        click_ = Click::None;
        return;
    }
    if (Button* b = ButtonToPress()) {
        if (holding_) {
            Release(input);
            return;
        }
        if (Calls(*b, "PlayMiniGame")) ++offerPresses_;
        auto* rect = b->GetComponent<RectTransform>();
        if (!rect) {
            b->Click();
            return;
        }
        Rect r = rect->ScreenRect();
        clickAt_ = {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
        input.PointerDown(clickAt_.x, clickAt_.y);
        click_ = Click::Down;
        return;
    }
    if (auto* game = dynamic_cast<MiniGame1*>(SubGameManager::instance); game && game->useDrag) {
        FitLipsticks(*game, input);
        return;
    }
    if (sceneFrame_ - listedAt_ >= kRelistEvery) {
        listedAt_ = sceneFrame_;
        Relist();
    }
    Player* player = gm ? gm->CurrentPlayer.Get() : nullptr;
    bool running = player && gm->gameStart && !gm->globalStop && player->gameObject()->activeInHierarchy() &&
                   player->enabled() && !player->die && !player->finish;
    if (running) Steer(*player, input);
    else Release(input);
}

}  // namespace lip
