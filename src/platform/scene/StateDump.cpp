/*
 * Turns the running game into one JSON value and that value into text. DumpState walks both
 * scenes, parents before children, and lets DumpObject describe each object. The list is flat, so
 * the hierarchy shows only in each object's path. Stored settings and the caller's log lines
 * follow.
 */
#include "platform/scene/StateDump.h"

#include "platform/core/ComponentType.h"
#include "platform/core/Engine.h"
#include "platform/core/SettingsStore.h"

namespace lip {

Json DumpObject(const GameObject* go) {
    Json o;
    o["path"] = go->Path();
    o["name"] = go->name;
    o["tag"] = go->tag;
    o["layer"] = go->layer();
    o["active"] = go->activeSelf();
    o["activeInHierarchy"] = go->activeInHierarchy();
    Vector3 p = go->transform()->position();
    o["position"] = Json::array({p.x, p.y, p.z});
    Json comps = Json::array();
    SaveContext save{SaveContext::Mode::Dump};
    for (auto& c : go->components()) {
        // The transform gets no component entry; its position stands on the object itself.
        if (c.get() == go->transform()) continue;
        Json cj;
        const ComponentType& type = c->Type();
        cj["type"] = type.name;
        cj["enabled"] = c->enabled();
        // Starts as an empty object, so a component without fields is written as {} and not as
        // null.
        Json fields = Json::object();
        type.ForEachField([&](const FieldEntry& f) { fields[f.name] = f.Save(c.get(), save); });
        cj["fields"] = std::move(fields);
        comps.push_back(std::move(cj));
    }
    o["components"] = std::move(comps);
    return o;
}

Json DumpState(Engine& engine, const std::vector<LogLine>& log) {
    Json d;
    World& w = engine.world();
    d["scene"] = w.activeScene().name;
    d["frame"] = engine.clock().frameCount();
    d["time"] = engine.clock().time();
    d["timeScale"] = engine.clock().timeScale();
    Json objects = Json::array();
    // Every object, active or not, of the scene and of the survivors.
    std::function<void(const GameObject*)> walk = [&](const GameObject* go) {
        objects.push_back(DumpObject(go));
        for (Transform* t : go->transform()->children()) walk(t->gameObject());
    };
    for (Scene* s : {&w.activeScene(), &w.persistentScene()})
        for (GameObject* r : s->rootObjects()) walk(r);
    d["objects"] = std::move(objects);
    Json prefs = Json::object();
    if (SettingsStore* store = engine.settingsStore()) {
        // Stored keys are unique, so they are appended without the ordered map's linear search for each.
        auto& members = static_cast<Json::object_t::Container&>(prefs.get_ref<Json::object_t&>());
        auto all = store->All();
        members.reserve(all.size());
        // Appending skips the check for an existing key, so a repeated key would be written twice.
        for (auto& e : all) std::visit([&](auto& v) { members.emplace_back(std::move(e.key), Json(v)); }, e.value);
    }
    d["prefs"] = std::move(prefs);
    Json lines = Json::array();
    for (auto& l : log) lines.push_back({{"level", LogLevelName(l.level)}, {"text", l.text}});
    d["log"] = std::move(lines);
    return d;
}

// The default error handler throws on invalid UTF-8, which would lose the whole dump. The false
// leaves valid non-ASCII characters as they are instead of escaping them.
std::string StateDumpText(const Json& dump) { return dump.dump(2, ' ', false, Json::error_handler_t::replace) + "\n"; }

}  // namespace lip
