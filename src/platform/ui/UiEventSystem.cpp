#include "platform/ui/UiEventSystem.h"

#include <algorithm>

#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace lip {

namespace {
const ProvideService<UiEventSystem> kUiEventService{ServiceSlot::UiEvents};
}  // namespace

UiEventSystem* UiEventSystem::Current() {
    Engine* engine = Engine::Current();
    return engine ? engine->service<UiEventSystem>() : nullptr;
}

namespace {
// Depth first in sibling order: the order widgets are drawn in, so the last hit is the topmost.
void Walk(GameObject* go, Vector2 point, Graphic*& top) {
    if (!go->activeInHierarchy()) return;
    for (const auto& c : go->components()) {
        if (!c->Type().IsA(Graphic::StaticType())) continue;
        auto* g = static_cast<Graphic*>(c.get());
        if (g->raycastTarget && g->isActiveAndEnabled())
            if (auto* rt = go->GetComponent<RectTransform>(); rt && rt->ContainsScreenPoint(point)) top = g;
    }
    for (Transform* child : go->transform()->children()) Walk(child->gameObject(), point, top);
}
}  // namespace

Graphic* UiEventSystem::Raycast(Vector2 point) const {
    // Nested canvases are walked with their root.
    Graphic* top = nullptr;
    for (Canvas* c : Canvas::RootsInDrawOrder(engine_.world())) Walk(c->gameObject(), point, top);
    return top;
}

Button* UiEventSystem::ButtonAt(Vector2 point) const {
    Graphic* g = Raycast(point);
    if (!g) return nullptr;
    // The nearest button at or above the hit widget; a widget in the way blocks the buttons below it.
    for (Transform* t = g->transform(); t; t = t->parent())
        for (Button* b : t->gameObject()->GetComponents<Button>())
            if (b->isActiveAndEnabled()) return b->interactable ? b : nullptr;
    return nullptr;
}

bool UiEventSystem::IsPointerOverUi() const { return Raycast(Input::state().pointerPosition()) != nullptr; }

Button* UiEventSystem::pressedButton() const { return static_cast<Button*>(ObjectRegistry::Resolve(pressed_)); }

void UiEventSystem::AddCanvas(Canvas* c) {
    const Handle h = c->GetHandle();
    if (std::find(canvases_.begin(), canvases_.end(), h) == canvases_.end()) canvases_.push_back(h);
}

void UiEventSystem::RemoveCanvas(Canvas* c) { std::erase(canvases_, c->GetHandle()); }

void UiEventSystem::OnInput() {
    // The screen may have been resized or turned since the last frame.
    for (const Handle& h : std::vector(canvases_))
        if (auto* c = static_cast<Canvas*>(ObjectRegistry::Resolve(h))) c->SyncToScreen();
    InputState& in = Input::state();
    if (in.pointerBlocked()) {
        if (Button* held = pressedButton()) {
            held->EndPress();
            held->SpringBack();
        }
        pressed_ = {};
        return;
    }
    if (in.pointerWentDown()) {
        Button* b = ButtonAt(in.pointerPosition());
        pressed_ = b ? b->GetHandle() : Handle{};
        if (b) b->BeginPress();
    }
    bool captured = !pressed_.IsNull();
    if (in.pointerWentUp()) {
        Button* pressed = pressedButton();
        pressed_ = {};
        if (pressed) {
            pressed->EndPress();
            const Ref<Button> held(pressed);
            if (ButtonAt(in.pointerPosition()) == pressed) pressed->Click();
            // The click may have destroyed the button or its page.
            if (held) held->SpringBack();
        }
    }
    // The press, its drag and its release belong to the button, not to the game's own pointer handling.
    in.SetPointerCaptured(captured);
}

}  // namespace lip
