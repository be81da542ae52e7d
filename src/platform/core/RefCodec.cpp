/*
 * Looks up the object a JSON reference names, using the lookups in the load context, and writes a
 * target back as an id or a path. A null result can mean a written null or a failure, and only ok
 * tells the two apart.
 */
#include "platform/core/RefCodec.h"

#include "platform/core/ComponentType.h"

namespace lip::detail {

Object* ResolveRefValue(const Json& v, LoadContext& ctx, bool& ok) {
    ok = true;
    if (v.is_null()) return nullptr;
    // The size test turns away extra keys: {"template": "A", "x": 1} falls through to the type
    // error.
    if (v.is_object() && v.contains("template") && v["template"].is_string() && v.size() == 1) {
        Object* o = ctx.resolveTemplate ? ctx.resolveTemplate(v["template"].get<std::string>()) : nullptr;
        if (!o) {
            ctx.Error("template \"" + v["template"].get<std::string>() + "\" not found");
            ok = false;
        }
        return o;
    }
    if (!v.is_number_integer() && !v.is_number_unsigned()) {
        ctx.Error(std::string("wrong value type: expected an object id, {\"template\": name} or null, got ") +
                  JsonKindName(v));
        ok = false;
        return nullptr;
    }
    Object* o = ctx.resolveId ? ctx.resolveId(v.get<uint64_t>()) : nullptr;
    if (!o) {
        ctx.Error("dangling reference: no object or component with id " + v.dump());
        ok = false;
    }
    return o;
}

Json WriteRefTarget(const Object* target, SaveContext& ctx) {
    if (!target) return nullptr;
    if (ctx.mode == SaveContext::Mode::Copy) return target->GetInstanceID();
    if (auto* go = dynamic_cast<const GameObject*>(target)) return go->Path();
    // The type name after # tells apart components of different types on one object.
    if (auto* c = dynamic_cast<const Component*>(target)) return c->gameObject()->Path() + "#" + c->Type().name;
    return nullptr;
}

}  // namespace lip::detail
