#pragma once
// Routes the pointer to UI widgets, once per frame in the engine's input phase. A press goes to the topmost
// widget under the pointer that takes hits (a Graphic with raycastTarget); the nearest Button at or above it
// is pressed. Releasing over the same button clicks it.
//
// While a press that began on a button is held, pointerCaptured() is true: game code that reads the pointer
// directly should ignore it then, so a tap on a button does not also steer or start the run.
// Each engine owns one (its UI events service).
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace lip {

class Button;
class Canvas;
class Graphic;

class UiEventSystem final : public EngineSystem {
public:
    static constexpr ServiceSlot kServiceSlot = ServiceSlot::UiEvents;

    explicit UiEventSystem(Engine& engine) : engine_(engine) {}

    // The current engine's; null where no engine runs.
    static UiEventSystem* Current();

    // The topmost hit-taking widget at a screen point, or null.
    Graphic* Raycast(Vector2 screenPoint) const;
    // The button a press at that point would press, or null.
    Button* ButtonAt(Vector2 screenPoint) const;
    bool IsPointerOverUi() const;
    bool pointerCaptured() const { return !pressed_.IsNull(); }
    Button* pressedButton() const;

    // Enabled canvases, kept over the screen each frame.
    void AddCanvas(Canvas* c);
    void RemoveCanvas(Canvas* c);

    void OnInput() override;
    void OnSceneUnloading() override { pressed_ = {}; }

private:
    Engine& engine_;
    Handle pressed_;
    std::vector<Handle> canvases_;
};

}  // namespace lip
