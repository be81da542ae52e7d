/*
 * Looks up component descriptions, both within a class's base chain and by name across the
 * program. Registration fills one shared table that Find and All read.
 */
#include "platform/core/ComponentType.h"

#include <map>

#include "platform/core/Log.h"

namespace lip {

// Starts at the class itself, so a field that reuses a base field's name hides it here.
// ForEachField still visits both.
const FieldEntry* ComponentType::FindField(std::string_view field) const {
    for (const ComponentType* t = this; t; t = t->base)
        for (auto& f : t->fields)
            if (f->name == field) return f.get();
    return nullptr;
}

const MethodEntry* ComponentType::FindMethod(std::string_view method) const {
    for (const ComponentType* t = this; t; t = t->base)
        for (auto& m : t->methods)
            if (m.name == method) return &m;
    return nullptr;
}

void ComponentType::ForEachField(const std::function<void(const FieldEntry&)>& fn) const {
    if (base) base->ForEachField(fn);
    for (auto& f : fields) fn(*f);
}

// Compares addresses, not names, so each class must have exactly one description object, the
// static inside its StaticType.
bool ComponentType::IsA(const ComponentType& other) const {
    for (const ComponentType* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

bool ComponentIsA(const Component* c, const ComponentType& type) { return c->Type().IsA(type); }

namespace {
// Registration runs while other source files' statics are initialized, in no fixed order; a
// function-local map exists by the first call. The transparent comparison lets Find search with a
// string_view.
std::map<std::string, const ComponentType*, std::less<>>& Types() {
    static std::map<std::string, const ComponentType*, std::less<>> types;
    return types;
}
}  // namespace

// The first type under a name stays. Registering the same one again returns false without an
// error.
bool TypeRegistry::Register(const ComponentType* type) {
    auto [it, inserted] = Types().emplace(type->name, type);
    if (!inserted && it->second != type) Log::Error("component type registered twice: " + type->name);
    return inserted;
}

const ComponentType* TypeRegistry::Find(std::string_view name) {
    auto it = Types().find(name);
    return it == Types().end() ? nullptr : it->second;
}

// The map is sorted, so the result is in name order, not registration order.
std::vector<const ComponentType*> TypeRegistry::All() {
    std::vector<const ComponentType*> out;
    for (auto& [name, t] : Types()) out.push_back(t);
    return out;
}

}  // namespace lip
