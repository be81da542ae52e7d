/*
 * Forwards a component's requests to its object and that object's world, which owns the routines
 * and the named delayed calls. A component without an object or world is tolerated by most of
 * these: commands do nothing and queries answer false or null.
 */
#include "platform/core/Component.h"

#include "platform/core/ComponentType.h"
#include "platform/core/GameObject.h"
#include "platform/core/InvokeScheduler.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace lip {

// Built on first use. This root description has no base, which is what ends the walks along the
// base chain.
const ComponentType& Component::StaticType() {
    static const ComponentType type = MakeComponentType<Component>("Component");
    return type;
}
const ComponentType& Component::Type() const { return StaticType(); }

Component::~Component() = default;

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }
// Unlike CompareTag, name and tag need an attached object, as they return references into it.
const std::string& Component::name() const { return gameObject_->name; }
const std::string& Component::tag() const { return gameObject_->tag; }
bool Component::CompareTag(std::string_view t) const { return gameObject_ && gameObject_->tag == t; }

// Setting the current value again does nothing. Without a world only the flag changes; otherwise
// the world is told after the flag is set, so it sees the new value.
void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (gameObject_ && gameObject_->world_) gameObject_->world_->SyncComponent(this);
}

// Being enabled is not enough: this stays false until OnEnable has been delivered.
bool Component::isActiveAndEnabled() const { return live_; }

// Both refusals return an empty handle, but only an inactive or dying object logs a warning. The
// component's own enabled flag is not tested, so a disabled one can still start routines.
RoutineHandle Component::StartRoutine(Routine routine) {
    if (!gameObject_ || !gameObject_->world_) return {};
    if (!gameObject_->activeInHierarchy() || IsDestroyPending()) {
        Log::Warning("routine not started: object \"" + gameObject_->Path() + "\" is inactive");
        return {};
    }
    return gameObject_->world_->routines().Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle h) {
    if (gameObject_ && gameObject_->world_) gameObject_->world_->routines().Stop(h);
}

void Component::StopAllRoutines() {
    if (gameObject_ && gameObject_->world_) gameObject_->world_->routines().StopAll(this);
}

// The 0 is the repeat rate, so InvokeEvery with a rate of 0 schedules exactly the same thing.
void Component::Invoke(const std::string& method, float delay) {
    if (gameObject_ && gameObject_->world_) gameObject_->world_->invokes().Schedule(this, method, delay, 0.0f);
}
void Component::InvokeEvery(const std::string& method, float delay, float rate) {
    if (gameObject_ && gameObject_->world_) gameObject_->world_->invokes().Schedule(this, method, delay, rate);
}
void Component::CancelInvoke(const std::string& method) {
    if (gameObject_ && gameObject_->world_) gameObject_->world_->invokes().Cancel(this, method);
}
// Drops this component's pending calls whatever their method; those of other components on the
// object are not asked for.
void Component::CancelInvoke() {
    if (gameObject_ && gameObject_->world_) gameObject_->world_->invokes().CancelAll(this);
}
bool Component::IsInvoking(const std::string& method) const {
    return gameObject_ && gameObject_->world_ && gameObject_->world_->invokes().IsPending(this, method);
}
bool Component::IsInvoking() const {
    return gameObject_ && gameObject_->world_ && gameObject_->world_->invokes().IsPending(this);
}

}  // namespace lip
