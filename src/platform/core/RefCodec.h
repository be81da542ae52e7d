#pragma once
// References in data: an object id from the same file (a component reference may name the object that carries
// the component, or the component's own id), {"template": "Name"} for a template root, or null. The state dump
// writes the target's path; copies write instance ids so they can be remapped.
#include <string>
#include <type_traits>

#include "platform/core/FieldCodec.h"
#include "platform/core/GameObject.h"

namespace lip {

namespace detail {
Object* ResolveRefValue(const Json& v, LoadContext& ctx, bool& ok);
Json WriteRefTarget(const Object* target, SaveContext& ctx);
}  // namespace detail

template <class T>
struct FieldCodec<Ref<T>> {
    static bool Read(const Json& v, Ref<T>& out, LoadContext& ctx) {
        bool ok = true;
        Object* o = detail::ResolveRefValue(v, ctx, ok);
        if (!ok) return false;
        if (!o) {
            out.Reset();
            return true;
        }
        T* target = nullptr;
        if constexpr (std::is_same_v<T, GameObject>) {
            if (auto* go = dynamic_cast<GameObject*>(o)) target = go;
            else if (auto* c = dynamic_cast<Component*>(o)) target = c->gameObject();
        } else if constexpr (std::is_base_of_v<Component, T>) {
            if (auto* t = dynamic_cast<T*>(o)) target = t;
            else if (auto* go = dynamic_cast<GameObject*>(o)) target = go->GetComponent<T>();
            else if (auto* c = dynamic_cast<Component*>(o)) target = c->gameObject()->template GetComponent<T>();
        } else {
            target = dynamic_cast<T*>(o);
        }
        if (!target) {
            ctx.Error("reference " + v.dump() + " does not lead to the expected kind of object");
            out.Reset();
            return false;
        }
        out = Ref<T>(target);
        return true;
    }
    static Json Write(const Ref<T>& r, SaveContext& ctx) { return detail::WriteRefTarget(r.Get(), ctx); }
};

}  // namespace lip
