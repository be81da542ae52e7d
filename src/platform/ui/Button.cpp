/*
 * Runs a button's click and its press look, which are independent of each other. The look goes
 * through BeginPress, EndPress and SpringBack in that order, with pressed_ and springDue_ making
 * the later two do nothing unless the step before them ran. Click makes the scene's bound calls
 * first and then the code listeners.
 */
#include "platform/ui/Button.h"

#include <algorithm>
#include <exception>

#include "platform/core/ComponentType.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/motion/TweenChain.h"
#include "platform/core/World.h"
#include "platform/ui/UiEventSystem.h"

namespace lip {

LIP_REGISTER_COMPONENT(Button)
LIP_TRACK_LIVE(Button);

void Button::OnEnable() {
    UiEventSystem::Current();  // makes sure presses are being looked at
}

// With a rest scale of 2 and pressScale 0.92 the button shrinks to 1.84. A new press while the
// spring passes 1.9 still aims at 1.84, because restScale_ stays 2; taking 1.9 would shrink the
// button a little more with each quick tap. A pressScale of 1 returns before pressed_ is set, so
// the release does nothing either.
void Button::BeginPress() {
    if (pressScale == 1.0f || pressed_) return;
    // A spring still running means the rest size was taken at an earlier press, and the scale now is not it.
    if (look_.IsAlive()) look_.Cancel();
    else restScale_ = transform()->localScale();
    pressed_ = true;
    look_ = TweenChain::Scale(gameObject(), restScale_ * pressScale, kPressTime).SetIgnoreTimeScale(true);
}

void Button::EndPress() {
    if (!pressed_) return;
    pressed_ = false;
    springDue_ = true;
    // Cancelled before the scale is set, or the running tween could overwrite the rest size.
    look_.Cancel();
    transform()->SetLocalScale(restScale_);
}

void Button::SpringBack() {
    if (!springDue_) return;
    springDue_ = false;
    look_ = TweenChain::Scale(gameObject(), restScale_, kSpringTime)
                .SetFrom(restScale_ * pressScale)
                .SetEase(EaseType::easeOutBack)
                .SetIgnoreTimeScale(true);
}

// An empty function is not stored and gets 0, which no listener has, since ids count up from 1.
int Button::AddListener(std::function<void()> fn) {
    if (!fn) return 0;
    listeners_.push_back({nextId_, std::move(fn)});
    return nextId_++;
}

void Button::RemoveListener(int id) {
    std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

void Button::RemoveAllListeners() { listeners_.clear(); }

void Button::Click() {
    if (!interactable || !isActiveAndEnabled()) return;
    // Taken up front, because the log lines below may be written after a handler has destroyed the
    // button.
    const std::string where = gameObject() ? gameObject()->Path() : std::string("?");
    // Handlers may destroy this button or change its listeners: work from copies and re-check.
    const Ref<Button> self(this);
    const std::vector<ButtonCall> calls = onClick;
    for (const auto& call : calls) {
        GameObject* target = call.target.Get();
        if (!target) {
            Log::Warning("button \"" + where + "\": the object for " + call.method + " is missing");
            continue;
        }
        bool found = false;
        for (const auto& c : target->components()) {
            const MethodEntry* m = c->Type().FindMethod(call.method);
            if (!m) continue;
            found = true;
            try {
                m->Call(c.get(), call.argument);
            } catch (const std::exception& e) {
                Log::Error("button \"" + where + "\": " + call.method + " failed: " + e.what());
            }
            // Only the first component with the method gets the call. Stopping here also avoids
            // walking on through a component list the handler may have changed.
            break;
        }
        if (!found) Log::Warning("button \"" + where + "\": nothing on \"" + target->Path() + "\" has " + call.method);
        if (!self) return;
    }
    // Ids are taken after the bound calls, so a listener those add still runs in this click, while
    // one added by a listener waits for the next. With ids 1, 2 and 3, if 1 removes 2 and adds 4,
    // then 1 and 3 run.
    std::vector<int> ids;
    for (const auto& l : listeners_) ids.push_back(l.id);
    for (int id : ids) {
        if (!self) return;
        auto it = std::find_if(listeners_.begin(), listeners_.end(), [id](const Listener& l) { return l.id == id; });
        if (it == listeners_.end()) continue;  // removed by an earlier listener
        auto fn = it->fn;  // the listener may remove itself
        try {
            fn();
        } catch (const std::exception& e) {
            Log::Error("button \"" + where + "\": a click listener failed: " + e.what());
        }
    }
}

// Does the same lookup as Click without calling anything, so a bad binding shows up before anyone
// presses the button.
void Button::CheckBindings(std::vector<std::string>& errors) const {
    for (const ButtonCall& call : onClick) {
        GameObject* target = call.target.Get();
        if (!target) {
            errors.push_back("Button: onClick calls " + call.method + " on no object");
            continue;
        }
        bool found = false;
        std::string offered;
        for (const auto& c : target->components()) {
            found = found || c->Type().FindMethod(call.method) != nullptr;
            // Follows the base types too, so inherited methods are among those offered in the
            // error.
            for (const ComponentType* t = &c->Type(); t; t = t->base)
                for (const MethodEntry& m : t->methods) offered += (offered.empty() ? "" : ", ") + m.name;
        }
        if (!found)
            errors.push_back("Button: onClick calls " + call.method + ", which nothing on \"" + target->Path() +
                             "\" has; " + (offered.empty() ? "it has no methods to call" : "its methods are " + offered));
    }
}

}  // namespace lip
