/*
 * Runs a state machine over animation clips and writes the sampled values to objects on each step.
 * Build picks a controller, has Compiled::Make turn its names into indices, resets the parameters
 * and enters the default state. Advance then tries transitions, moves the clock, fires the clip
 * events passed on the way and applies the pose. The setters just leave values in the parameter
 * array for TryTransitions to read on the next Advance. Curves are tied to objects and components
 * the first time a state poses, through handles that are resolved again whenever a pose is
 * applied.
 */
#include "platform/motion/Animator.h"

#include <cmath>
#include <exception>
#include <map>

#include "platform/assets/Assets.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/motion/AnimationTarget.h"
#include "platform/motion/AnimatorSystem.h"

namespace lip {

LIP_REGISTER_COMPONENT(Animator)

Animator::~Animator() = default;

void Animator::Awake() {
    if (!built_) Build();  // parameters set before the first activation stay set
}

void Animator::OnEnable() {
    if (AnimatorSystem* s = AnimatorSystem::Current()) s->Add(this);
}

void Animator::OnDisable() {
    if (AnimatorSystem* s = AnimatorSystem::Current()) s->Remove(this);
}

// An index-based form of a controller. Transitions and conditions lie in flat arrays, and each
// state or transition holds a first index and a count into them, so testing transitions needs no
// name lookups.
struct Animator::Compiled {
    struct Condition {
        int param;
        AnimatorConditionMode mode;
        float threshold;
    };
    struct Transition {
        int to;
        bool hasExitTime;
        bool toSelf;
        float exitTime;
        uint32_t firstCondition, conditionCount;
    };
    struct State {
        const AnimatorState* def;
        float duration;
        uint32_t firstTransition = 0, transitionCount = 0;
    };
    std::shared_ptr<const AnimatorController> source;  // what `def` and the clips point into
    std::vector<std::string> paramNames;
    std::vector<AnimatorParameterType> paramTypes;
    std::vector<float> paramDefaults;
    std::vector<State> states;
    std::vector<Transition> transitions;  // each state's in one run, then the any-state ones
    std::vector<Condition> conditions;
    uint32_t firstAny = 0, anyCount = 0;
    // Stays -1 when the controller has no states; the animator then enters none and Advance
    // returns early.
    int defaultState = -1;

    // Problems are reported once, when the controller is first compiled, naming the animator that met it.
    static std::shared_ptr<const Compiled> Make(std::shared_ptr<const AnimatorController> source,
                                                const std::string& where) {
        // Weak entries keep no tables alive. A live entry holds its `source`, so that controller's
        // address cannot have been reused for another; an expired entry is compiled again and
        // overwritten.
        static std::map<const AnimatorController*, std::weak_ptr<const Compiled>> cache;
        if (auto it = cache.find(source.get()); it != cache.end())
            if (auto live = it->second.lock()) return live;
        auto out = std::make_shared<Compiled>();
        out->source = source;
        const AnimatorController& c = *source;
        for (const auto& p : c.parameters) {
            out->paramNames.push_back(p.name);
            out->paramTypes.push_back(p.type);
            const bool flag = p.type == AnimatorParameterType::Bool || p.type == AnimatorParameterType::Trigger;
            out->paramDefaults.push_back(flag ? (p.defaultValue != 0 ? 1.0f : 0.0f) : p.defaultValue);
        }
        auto stateIndex = [&](const std::string& name) {
            for (size_t i = 0; i < c.states.size(); ++i)
                if (c.states[i].name == name) return static_cast<int>(i);
            return -1;
        };
        auto paramIndex = [&](const std::string& name) {
            for (size_t i = 0; i < out->paramNames.size(); ++i)
                if (out->paramNames[i] == name) return static_cast<int>(i);
            return -1;
        };
        for (const auto& s : c.states) out->states.push_back({&s, s.clip.Duration()});

        // Checked first, then grouped by source state so each state's transitions sit together.
        struct Pending {
            int from;  // -1: any state
            Transition t;
            std::vector<Condition> conditions;
        };
        std::vector<Pending> pending;
        for (const auto& t : c.transitions) {
            // A transition with no conditions is made to wait for its exit time; otherwise it
            // would pass on the very first test after its state is entered.
            Pending p{-1, {stateIndex(t.to), t.hasExitTime || t.conditions.empty(), t.canTransitionToSelf, t.exitTime, 0, 0}, {}};
            if (p.t.to < 0) {
                Log::Error(where + ": transition to unknown state \"" + t.to + "\" ignored");
                continue;
            }
            if (t.from != "*") {
                p.from = stateIndex(t.from);
                if (p.from < 0) {
                    Log::Error(where + ": transition from unknown state \"" + t.from + "\" ignored");
                    continue;
                }
            }
            // The loop goes on after a missing parameter so that each one is reported. The -1
            // index pushed below never reaches the tables, because the whole transition is
            // dropped.
            bool ok = true;
            for (const auto& cond : t.conditions) {
                int i = paramIndex(cond.parameter);
                if (i < 0) {
                    Log::Warning(where + ": no parameter \"" + cond.parameter + "\" (used by a transition to \"" +
                                 t.to + "\"); transition ignored");
                    ok = false;
                }
                p.conditions.push_back({i, cond.mode, cond.threshold});
            }
            if (ok) pending.push_back(std::move(p));
        }
        auto emit = [&](Pending& p) {
            p.t.firstCondition = static_cast<uint32_t>(out->conditions.size());
            p.t.conditionCount = static_cast<uint32_t>(p.conditions.size());
            out->conditions.insert(out->conditions.end(), p.conditions.begin(), p.conditions.end());
            out->transitions.push_back(p.t);
        };
        // The controller's order is kept within a state, and TryTransitions takes the first that
        // passes, so order is priority. With two transitions from state 0, one from state 1 and
        // one from any state, the runs start at 0 and 2 and firstAny is 3.
        for (size_t s = 0; s < out->states.size(); ++s) {
            out->states[s].firstTransition = static_cast<uint32_t>(out->transitions.size());
            for (auto& p : pending)
                if (p.from == static_cast<int>(s)) emit(p);
            out->states[s].transitionCount = static_cast<uint32_t>(out->transitions.size()) - out->states[s].firstTransition;
        }
        out->firstAny = static_cast<uint32_t>(out->transitions.size());
        for (auto& p : pending)
            if (p.from < 0) emit(p);
        out->anyCount = static_cast<uint32_t>(out->transitions.size()) - out->firstAny;

        if (!out->states.empty()) {
            out->defaultState = c.defaultState.empty() ? 0 : stateIndex(c.defaultState);
            if (out->defaultState < 0) {
                Log::Error(where + ": default state \"" + c.defaultState + "\" does not exist; using \"" +
                           c.states[0].name + "\"");
                out->defaultState = 0;
            }
        }
        cache[source.get()] = out;
        return out;
    }
};

std::string Animator::Where() const {
    return gameObject() ? "animator on \"" + gameObject()->Path() + "\"" : std::string("animator");
}

// With controllerFile cleared, a null `c` makes Build fall back to the embedded `controller`. The
// build runs at once and discards earlier parameter values, so set parameters after this call.
void Animator::SetController(std::shared_ptr<const AnimatorController> c) {
    controllerFile.clear();
    source_ = std::move(c);
    built_ = false;
    Build();
}

// Resets everything that depends on the controller. The setters, Play and Advance call it when
// needed, so they work before Awake; the parameter getters are const and do not, so until a build
// they warn and return false or zero.
void Animator::Build() {
    // Set before loading, so a controller that fails to load is not tried again on every step.
    built_ = true;
    if (!source_) {
        if (!controllerFile.empty()) {
            std::filesystem::path file = controllerFile;
            if (!file.has_extension()) file += ".json";
            if (file.is_relative()) {
                file = Assets::Root() / "animators" / file;
            }
            source_ = AnimatorController::LoadFile(file);
        } else {
            // Copied once, so the compiled tables can point into it while the field stays editable.
            source_ = std::make_shared<const AnimatorController>(controller);
        }
    }
    compiled_ = source_ ? Compiled::Make(source_, Where()) : nullptr;
    current_ = -1;
    time_ = 0;
    // Bindings point at curves inside the previous controller, so they must not outlive it.
    bindings_.clear();
    bound_.clear();
    const size_t n = compiled_ ? compiled_->paramDefaults.size() : 0;
    // Up to 8 parameters fit in the inline array; a ninth moves all of them to moreParams_.
    // Resizing that vector anywhere else would leave params_ pointing at freed storage.
    if (n > kInlineParams) {
        moreParams_.assign(n, 0.0f);
        params_ = moreParams_.data();
    } else {
        params_ = inlineParams_;
    }
    if (!compiled_) return;
    std::copy(compiled_->paramDefaults.begin(), compiled_->paramDefaults.end(), params_);
    bindings_.resize(compiled_->states.size());
    bound_.assign(compiled_->states.size(), false);
    if (compiled_->defaultState >= 0) Enter(compiled_->defaultState, 0);
}

int Animator::ParameterIndex(std::string_view name, const char* use) const {
    if (compiled_)
        for (size_t i = 0; i < compiled_->paramNames.size(); ++i)
            if (compiled_->paramNames[i] == name) return static_cast<int>(i);
    Log::Warning(Where() + ": no parameter \"" + std::string(name) + "\" (used by " + use + ")");
    return -1;
}

void Animator::SetBool(std::string_view name, bool value) {
    if (!built_) Build();
    if (int i = ParameterIndex(name, "SetBool"); i >= 0) params_[i] = value ? 1.0f : 0.0f;
}
bool Animator::GetBool(std::string_view name) const {
    int i = ParameterIndex(name, "GetBool");
    return i >= 0 && params_[i] != 0;
}
// A trigger stays set across steps until a transition that tests it is taken or it is reset;
// setting it twice before then counts once.
void Animator::SetTrigger(std::string_view name) {
    if (!built_) Build();
    if (int i = ParameterIndex(name, "SetTrigger"); i >= 0) params_[i] = 1.0f;
}
void Animator::ResetTrigger(std::string_view name) {
    if (!built_) Build();
    if (int i = ParameterIndex(name, "ResetTrigger"); i >= 0) params_[i] = 0.0f;
}
void Animator::SetInteger(std::string_view name, int value) {
    if (!built_) Build();
    if (int i = ParameterIndex(name, "SetInteger"); i >= 0) params_[i] = static_cast<float>(value);
}
int Animator::GetInteger(std::string_view name) const {
    int i = ParameterIndex(name, "GetInteger");
    return i >= 0 ? static_cast<int>(params_[i]) : 0;
}
void Animator::SetFloat(std::string_view name, float value) {
    if (!built_) Build();
    if (int i = ParameterIndex(name, "SetFloat"); i >= 0) params_[i] = value;
}
float Animator::GetFloat(std::string_view name) const {
    int i = ParameterIndex(name, "GetFloat");
    return i >= 0 ? params_[i] : 0.0f;
}
bool Animator::HasParameter(std::string_view name) const {
    if (compiled_)
        for (const auto& n : compiled_->paramNames)
            if (n == name) return true;
    return false;
}

// Sets only the state and clock. The pose follows on the next Advance, which tries transitions
// first and may leave the state before it is shown. An unknown name leaves the current state
// running.
void Animator::Play(std::string_view state, float normalizedTime) {
    if (!built_) Build();
    if (compiled_)
        for (size_t i = 0; i < compiled_->states.size(); ++i)
            if (compiled_->states[i].def->name == state) {
                Enter(static_cast<int>(i), normalizedTime);
                return;
            }
    Log::Warning(Where() + ": no state \"" + std::string(state) + "\" to play");
}

std::string Animator::currentStateName() const {
    return current_ >= 0 ? compiled_->states[current_].def->name : std::string();
}
bool Animator::IsInState(std::string_view state) const {
    return current_ >= 0 && compiled_->states[current_].def->name == state;
}

// A clip without length counts as finished: it reports 1, so exit times up to 1 pass at once.
float Animator::normalizedTime() const {
    if (current_ < 0) return 0;
    float d = compiled_->states[current_].duration;
    return d > 0 ? time_ / d : 1.0f;
}

// normalizedTime is a share of the duration: 0.5 in a 2 s clip starts at 1 s. Events at exactly
// that time do not fire, since FireEvents leaves out its lower bound.
void Animator::Enter(int state, float normalizedTime) {
    current_ = state;
    float d = compiled_->states[state].duration;
    // Just before the start, so events at time 0 fire on the first step.
    time_ = d > 0 && normalizedTime > 0 ? normalizedTime * d : -1e-6f;
}

// Takes at most one transition and returns whether it did. Any-state transitions come before the
// state's own, and all of a transition's conditions must hold.
bool Animator::TryTransitions() {
    const Compiled& c = *compiled_;
    const float normalized = normalizedTime();
    auto tryOne = [&](const Compiled::Transition& t) {
        // With an exit time of 0.9, a 2 s clip passes once time_ reaches 1.8 s. Normalised time
        // does not wrap, so while time runs forward a looping clip keeps passing this test.
        if (t.hasExitTime && normalized < t.exitTime) return false;
        for (uint32_t k = 0; k < t.conditionCount; ++k) {
            const Compiled::Condition& cond = c.conditions[t.firstCondition + k];
            const float v = params_[cond.param];
            bool ok = false;
            switch (cond.mode) {
                case AnimatorConditionMode::If: ok = v != 0; break;
                case AnimatorConditionMode::IfNot: ok = v == 0; break;
                case AnimatorConditionMode::Greater: ok = v > cond.threshold; break;
                case AnimatorConditionMode::Less: ok = v < cond.threshold; break;
                case AnimatorConditionMode::Equals: ok = v == cond.threshold; break;
                case AnimatorConditionMode::NotEqual: ok = v != cond.threshold; break;
            }
            if (!ok) return false;
        }
        // Triggers are consumed by the transition that tested them, and only by it.
        for (uint32_t k = 0; k < t.conditionCount; ++k) {
            const int p = c.conditions[t.firstCondition + k].param;
            if (c.paramTypes[p] == AnimatorParameterType::Trigger) params_[p] = 0;
        }
        Enter(t.to, 0);
        return true;
    };
    for (uint32_t i = 0; i < c.anyCount; ++i) {
        const Compiled::Transition& t = c.transitions[c.firstAny + i];
        // Without this, an any-state transition whose condition stays true would restart its own
        // target on every step.
        if (!t.toSelf && t.to == current_) continue;
        if (tryOne(t)) return true;
    }
    const Compiled::State& s = c.states[current_];
    for (uint32_t i = 0; i < s.transitionCount; ++i)
        if (tryOne(c.transitions[s.firstTransition + i])) return true;
    return false;
}

// Exit times are judged against the time reached by the previous step. If a transition is taken,
// the new state gets the whole of this step's deltaTime.
void Animator::Advance(float deltaTime) {
    if (!built_) Build();
    if (current_ < 0) return;
    TryTransitions();
    const int state = current_;
    const float from = time_;
    time_ += deltaTime * speed * compiled_->states[state].def->speed;
    FireEvents(state, from, time_);
    if (current_ != state || !isActiveAndEnabled()) return;  // an event moved or stopped the animator
    ApplyPose(state, time_);
}

// Fires events in the range (from, to], so one that lands exactly on a step's end fires then and
// not again on the next step. A step that stands still or runs backwards fires none.
void Animator::FireEvents(int state, float from, float to) {
    const AnimationClip& clip = compiled_->states[state].def->clip;
    if (clip.events.empty() || to <= from) return;
    const float d = compiled_->states[state].duration;
    // `offset` moves the events to a given pass of a loop. With a 1 s clip and a step from 0.9 to
    // 2.1, passes 0, 1 and 2 are tried; an event at 0.5 falls at 0.5, 1.5 and 2.5, so only the
    // middle one fires.
    auto fireRange = [&](float a, float b, float offset) {
        for (const auto& e : clip.events) {
            float at = e.time + offset;
            if (at > a && at <= b) {
                CallEvent(e.function);
                if (current_ != state || !isActiveAndEnabled()) return false;
            }
        }
        return true;
    };
    // A zero duration also comes here, as the loop below divides by it.
    if (!clip.loop || d <= 0) {
        fireRange(from, to, 0);
        return;
    }
    // Each pass through the loop fires the clip's events once; a long frame may cover several passes.
    for (float cycle = std::floor(std::max(from, 0.0f) / d); cycle * d <= to; cycle += 1)
        if (!fireRange(from, to, cycle * d)) return;
}

// Calls the method on every component that has it, not just the first. A std::exception is logged
// and the next component still gets its call.
void Animator::CallEvent(const std::string& function) {
    GameObject* go = gameObject();
    if (!go) return;
    bool found = false;
    // A snapshot: the called method may add or remove components.
    std::vector<Ref<Component>> targets;
    for (const auto& c : go->components()) targets.emplace_back(c.get());
    for (const auto& ref : targets) {
        Component* c = ref.Get();
        // An earlier call in this loop may have destroyed the component, so each reference is
        // resolved just before use.
        if (!c || c->IsDestroyPending()) continue;
        const MethodEntry* m = c->Type().FindMethod(function);
        if (!m) continue;
        found = true;
        try {
            m->call(c);
        } catch (const std::exception& e) {
            Log::Error("animation event " + function + " on \"" + go->Path() + "\" failed: " + e.what());
        }
    }
    if (!found) Log::Warning("animation event " + function + " on \"" + go->Path() + "\" has no receiver");
}

// Makes a state's bindings on first use and keeps them until the next Build. Names are looked up
// only then, so a child or component added later is not picked up, and a missing one is not
// reported on every step.
const std::vector<Animator::Binding>& Animator::Bindings(int state) {
    std::vector<Binding>& out = bindings_[state];
    if (bound_[state]) return out;
    bound_[state] = true;
    GameObject* self = gameObject();
    if (!self) return out;
    for (const auto& curve : compiled_->states[state].def->clip.curves) {
        if (curve.width() == 0) continue;
        Transform* t = curve.path.empty() ? self->transform() : self->transform()->Find(curve.path);
        if (!t) {
            Log::Warning(Where() + ": no child \"" + curve.path + "\" for " + curve.property);
            continue;
        }
        Binding b;
        b.object = t->gameObject()->GetHandle();
        b.curve = &curve;
        b.width = std::min(curve.width(), 3);
        if (curve.property == "localPosition") b.kind = Binding::Kind::Position;
        else if (curve.property == "localEulerAngles") b.kind = Binding::Kind::Euler;
        else if (curve.property == "localScale") b.kind = Binding::Kind::Scale;
        else if (curve.property == "active") b.kind = Binding::Kind::Active;
        else {
            b.kind = Binding::Kind::Target;
            // The first component that accepts the property takes the curve. A 4-value curve on a
            // property that wants 3 is bound with width 3.
            for (const auto& c : t->gameObject()->components())
                if (auto* target = dynamic_cast<AnimationTarget*>(c.get())) {
                    int width = 0;
                    int id = target->FindAnimatedProperty(curve.property, width);
                    if (id < 0) continue;
                    b.component = c->GetHandle();
                    b.target = target;
                    b.id = id;
                    b.width = std::min(curve.width(), width);
                    break;
                }
            if (!b.target) {
                Log::Warning(Where() + ": nothing on \"" + t->gameObject()->Path() + "\" takes \"" + curve.property + "\"");
                continue;
            }
        }
        out.push_back(b);
    }
    return out;
}

void Animator::ApplyPose(int state, float time) {
    const Compiled::State& s = compiled_->states[state];
    const AnimationClip& clip = s.def->clip;
    if (clip.curves.empty()) return;  // a resting state: nothing to pose
    const std::vector<Binding>& bindings = Bindings(state);
    // Lifts the slightly negative start time from Enter to 0. A loop then wraps: 2.5 s into a 1 s
    // clip is sampled at 0.5 s.
    float t = std::max(time, 0.0f);
    if (clip.loop && s.duration > 0) t = std::fmod(t, s.duration);
    for (const Binding& b : bindings) {
        auto* go = static_cast<GameObject*>(ObjectRegistry::Resolve(b.object));
        if (!go) continue;
        float v[4];
        b.curve->Evaluate(t, v);
        Transform* tr = go->transform();
        // Keeps the axes the curve does not drive: a curve of width 1 changes x and leaves y and
        // z.
        auto merge = [&](Vector3 cur) {
            for (int i = 0; i < b.width; ++i) cur[i] = v[i];
            return cur;
        };
        switch (b.kind) {
            case Binding::Kind::Position: tr->SetLocalPosition(merge(tr->localPosition())); break;
            case Binding::Kind::Euler:
                tr->SetLocalEulerAngles(b.width == 3 ? Vector3{v[0], v[1], v[2]} : merge(tr->localEulerAngles()));
                break;
            case Binding::Kind::Scale: tr->SetLocalScale(merge(tr->localScale())); break;
            case Binding::Kind::Active:
                // A value of 0.5 itself counts as inactive. SetActive is called only on a change,
                // not on every step.
                if ((v[0] > 0.5f) != go->activeSelf()) go->SetActive(v[0] > 0.5f);
                break;
            case Binding::Kind::Target:
                // b.target is a plain pointer, so the handle has to resolve first to show that the
                // component still exists.
                if (ObjectRegistry::Resolve(b.component)) b.target->SetAnimatedProperty(b.id, v, b.width);
                break;
        }
    }
}

}  // namespace lip
