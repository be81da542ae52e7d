/*
 * Gathers the reasons why a level scene could not be played through, as messages that tell the
 * scene's author what to add. CheckBindings tests the manager's own fields and passes each
 * distinct level root to CheckLevelEnd, which searches below it for the markers and an end
 * construction. Problems are appended to the caller's list and do not stop the pass, so one run
 * can report several, and the scene itself is left unchanged.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "game/GameManager.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "runner/EndMountain.h"
#include "runner/FacialEnd.h"
#include "runner/PaintFinish.h"

namespace lip {

namespace {
// The runner takes lipsticks into its line only in this mode (Player::SetSubPlayers); the other modes are
// left from earlier prototypes.
constexpr int kCollectingMode = 3;

// Searches depth first, starting with root itself, which must not be null. The first match wins,
// so of two objects with the same name only the earlier one is examined.
const GameObject* FindNamed(const GameObject* root, const std::string& name) {
    if (root->name == name) return root;
    for (Transform* t : root->transform()->children())
        if (const GameObject* found = FindNamed(t->gameObject(), name)) return found;
    return nullptr;
}

// The runner reacts to the end markers by name, through their trigger colliders.
void CheckMarker(const GameObject* level, const char* marker, const char* why, std::vector<std::string>& errors) {
    const GameObject* found = FindNamed(level, marker);
    const std::string where = "level root \"" + level->Path() + "\"";
    if (!found) {
        errors.push_back(where + " has no \"" + std::string(marker) + "\" marker (" + why +
                         "): add an object of that name with a trigger BoxCollider across the track after the "
                         "last beat");
        return;
    }
    // One trigger among several colliders is enough. An object without colliders leaves this false
    // and is reported too.
    bool trigger = false;
    for (const Collider* c : found->GetComponents<Collider>()) trigger = trigger || c->isTrigger();
    if (!trigger)
        errors.push_back("object \"" + found->Path() +
                         "\": an end marker needs a collider with \"isTrigger\": true, or the runner never meets it");
}

void CheckLevelEnd(const GameObject* level, std::vector<std::string>& errors) {
    CheckMarker(level, "TrackEnd", "it stops the steering", errors);
    CheckMarker(level, "StopCamera", "it stops the camera", errors);
    const bool mountain = level->GetComponentInChildren<EndMountain>(true) != nullptr;
    const bool face = level->GetComponentInChildren<FacialEnd>(true) != nullptr;
    const bool painting = level->GetComponentInChildren<PaintFinish>(true) != nullptr;
    // Any one of the three ends will do. Without one the function stops here, as the EndPoint
    // check only has meaning for a mountain.
    if (!mountain && !face && !painting) {
        errors.push_back("level root \"" + level->Path() +
                         "\" has no end construction, so the level never finishes: add a \"Mountain\" (with an "
                         "\"EndPoint\" marker before it), a \"Face\" or a \"PaintFinish\" template instance");
        return;
    }
    if (mountain) CheckMarker(level, "EndPoint", "it hands the run to the mountain", errors);
}
}  // namespace

void GameManager::CheckBindings(std::vector<std::string>& errors) const {
    const std::string self = "GameManager";
    // The saved level indexes the list directly and wraps to 1, so entries 1.. are the ones played.
    if (levels.size() < 2)
        errors.push_back(self + ": \"levels\" has " + std::to_string(levels.size()) +
                         " entr" + (levels.size() == 1 ? "y" : "ies") +
                         ", but the game plays entries 1 and on (entry 0 is never chosen): list the level root "
                         "twice, [id, id], for a one-level scene");
    // Starts at 1, so a null entry 0 is accepted.
    for (size_t i = 1; i < levels.size(); ++i)
        if (!levels[i])
            errors.push_back(self + ": \"levels\" entry " + std::to_string(i) +
                             " is null, and the game can choose it: give it a level root's id");
    // A root may fill several entries, as in [id, id]; remembering it keeps its messages from
    // appearing twice. Null entries are skipped, and a root in entry 0 is checked like the others.
    std::vector<const GameObject*> seen;
    for (const Ref<GameObject>& level : levels) {
        const GameObject* go = level.Get();
        if (!go || std::find(seen.begin(), seen.end(), go) != seen.end()) continue;
        seen.push_back(go);
        CheckLevelEnd(go, errors);
    }
    if (modeindex != kCollectingMode)
        errors.push_back(self + ": \"modeindex\" is " + std::to_string(modeindex) +
                         ", and the runner collects lipsticks only in mode 3: set \"modeindex\": 3");
    if (!CurrentPlayer)
        errors.push_back(self + ": \"CurrentPlayer\" is not set, so nothing runs: give it the Player's id");
}

}  // namespace lip
