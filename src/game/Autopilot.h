#pragma once
// A simple player for soak tests, demos and checks: it presses play, steers toward the lipsticks ahead and around
// the obstacles, and presses the buttons that move a finished level on, so it plays level after level. It feeds
// the pointer like a finger would, once per frame before input is read.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/physics/Collider.h"
#include "runner/CollactableData.h"

namespace lip {

class Button;
class GameManager;
class InputState;
class Player;

class Autopilot {
public:
    // Frames a button must stay on screen before it is pressed, so pages are seen as a player would see them.
    static constexpr int kButtonPatience = 40;
    // Buttons are looked for this often, in frames; the scene's lipsticks and obstacles are listed again this
    // often or when the level scene changes. Scanning every object every frame would cost more than the game.
    static constexpr int kButtonScanEvery = 8;
    static constexpr int kRelistEvery = 120;

    // `frame` is the engine's frame count. The pilot keeps its own count from the moment a level scene appears,
    // so a level plays the same however many frames came before it.
    void Apply(int64_t frame, InputState& input);

    // The sideways position it steers the character toward.
    float ChooseLane(const Player& player) const;

private:
    void Relist();
    Button* ButtonToPress();
    void Steer(Player& player, InputState& input);
    void Release(InputState& input);

    enum class Click { None, Down };
    Click click_ = Click::None;
    Vector2 clickAt_;
    // Handles, not addresses: a reloaded scene's objects often take the freed ones' memory, and an address
    // comparison would then miss the change.
    Handle seenButton_;
    int seenFrames_ = 0;
    bool holding_ = false;
    Vector2 pointer_;
    Handle listedFor_;
    int64_t sceneFrame_ = 0;  // frames since listedFor_'s game manager appeared
    int64_t listedAt_ = 0;
    std::vector<Ref<Collider>> hazards_;
    std::vector<Ref<CollactableData>> lipsticks_;
};

}  // namespace lip
