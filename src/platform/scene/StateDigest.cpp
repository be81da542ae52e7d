/*
 * Folds the running game into one 64-bit number, so two states can be compared without storing
 * either. DigestState feeds a single Hasher in a fixed order: the active scene's name, the objects
 * of the active and persistent scenes depth first, the stored settings, then the clock. The result
 * depends on that order as much as on the values, so moving a step changes every digest.
 */
#include "platform/scene/StateDigest.h"

#include <cstring>
#include <variant>

#include "platform/core/ComponentType.h"
#include "platform/core/Engine.h"
#include "platform/core/SettingsStore.h"

namespace lip {

namespace {
// FNV-1a over a canonical byte stream: each value goes in with a tag, so "ab"+"c" and "a"+"bc" differ.
class Hasher {
public:
    void Bytes(const void* data, size_t n) {
        auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) h_ = (h_ ^ p[i]) * 0x100000001b3ull;
    }
    void Tag(char t) { Bytes(&t, 1); }
    // The length goes in ahead of the characters, so "ab" feeds s, 2, a, b and the reader of the
    // stream knows where it ends.
    void Text(const std::string& s) {
        Tag('s');
        Int(static_cast<int64_t>(s.size()));
        Bytes(s.data(), s.size());
    }
    void Int(int64_t v) { Bytes(&v, sizeof v); }
    // No rounding: a difference in the last bit of a double gives another digest.
    void Real(double v) {
        if (v == 0) v = 0;  // -0 and +0 read the same to a player
        Bytes(&v, sizeof v);
    }
    // The closing brackets keep nesting apart: [[1],2] and [[1,2]] hash differently.
    void Value(const Json& j) {
        switch (j.type()) {
            case Json::value_t::null: Tag('n'); break;
            case Json::value_t::boolean: Tag(j.get<bool>() ? 'T' : 'F'); break;
            case Json::value_t::number_integer: Tag('i'), Int(j.get<int64_t>()); break;
            // The cast can wrap, as 2^64-1 becomes -1; the 'u' tag still keeps it apart from a
            // signed -1.
            case Json::value_t::number_unsigned: Tag('u'), Int(static_cast<int64_t>(j.get<uint64_t>())); break;
            case Json::value_t::number_float: Tag('d'), Real(j.get<double>()); break;
            case Json::value_t::string: Text(j.get_ref<const std::string&>()); break;
            case Json::value_t::array:
                Tag('[');
                for (const Json& e : j) Value(e);
                Tag(']');
                break;
            case Json::value_t::object:
                Tag('{');
                for (auto it = j.begin(); it != j.end(); ++it) Text(it.key()), Value(it.value());
                Tag('}');
                break;
            default: Tag('?'); break;
        }
    }
    uint64_t value() const { return h_; }

private:
    uint64_t h_ = 0xcbf29ce484222325ull;
};

// An inactive object ends the descent, so nothing below it is hashed either.
void HashObject(Hasher& h, const GameObject* go) {
    if (!go->activeInHierarchy()) return;
    h.Text(go->Path());
    Vector3 p = go->transform()->position();
    h.Real(p.x), h.Real(p.y), h.Real(p.z);
    SaveContext save{SaveContext::Mode::Dump};
    for (auto& c : go->components()) {
        // Of the transform only the position counts, and it is already in.
        if (c.get() == go->transform()) continue;
        const ComponentType& type = c->Type();
        h.Text(type.name);
        h.Tag(c->enabled() ? 'E' : 'D');
        type.ForEachField([&](const FieldEntry& f) {
            h.Text(f.name);
            h.Value(f.Save(c.get(), save));
        });
    }
    for (Transform* t : go->transform()->children()) HashObject(h, t->gameObject());
}
}  // namespace

uint64_t DigestState(Engine& engine) {
    Hasher h;
    World& w = engine.world();
    h.Text(w.activeScene().name);
    for (Scene* s : {&w.activeScene(), &w.persistentScene()})
        for (GameObject* r : s->rootObjects()) HashObject(h, r);
    // The section tag goes in even without a store, so no store and an empty store hash alike.
    h.Tag('P');
    if (SettingsStore* store = engine.settingsStore())
        for (auto& e : store->All()) {
            h.Text(e.key);
            std::visit(
                [&](const auto& v) {
                    using V = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<V, std::string>) h.Text(v);
                    else if constexpr (std::is_floating_point_v<V>) h.Tag('d'), h.Real(v);
                    else h.Tag('i'), h.Int(static_cast<int64_t>(v));
                },
                e.value);
        }
    h.Tag('C');
    h.Int(engine.clock().frameCount());
    h.Real(engine.clock().time());
    h.Real(engine.clock().timeScale());
    return h.value();
}

std::string DigestText(uint64_t digest) {
    static const char* hex = "0123456789abcdef";
    std::string s(16, '0');
    // Fills from the last digit backwards, four bits at a time, and leading zeros stay: 0x1f puts
    // f at 15 and 1 at 14.
    for (int i = 15; i >= 0; --i, digest >>= 4) s[static_cast<size_t>(i)] = hex[digest & 0xf];
    return s;
}

}  // namespace lip
