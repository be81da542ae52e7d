/*
 * Draws a developer window with the object tree of the active and persistent scenes and an editor
 * for the picked object. DrawTree records a click as an instance id, which Draw resolves again
 * each frame before handing the object to DrawObject. Component fields have no editors of their
 * own: each is saved to JSON, offered by EditJson as a widget that suits its value, and loaded
 * back only when that reports a change.
 */
#include "platform/ui/Inspector.h"

#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"

namespace lip {

namespace {
// Edits one JSON value in place; true when it changed. Numbers, flags, text and short number lists (vectors,
// colours) are editable; anything else is shown read-only.
bool EditJson(const char* label, Json& v) {
    // The order of tests matters: is_number also accepts integers, so they are tested first and
    // stay integers instead of becoming floats.
    if (v.is_boolean()) {
        bool b = v.get<bool>();
        if (ImGui::Checkbox(label, &b)) {
            v = b;
            return true;
        }
    } else if (v.is_number_integer()) {
        int i = v.get<int>();
        if (ImGui::InputInt(label, &i)) {
            v = i;
            return true;
        }
    } else if (v.is_number()) {
        float f = v.get<float>();
        if (ImGui::DragFloat(label, &f, 0.01f)) {
            v = f;
            return true;
        }
    } else if (v.is_string()) {
        char buf[256];
        std::snprintf(buf, sizeof buf, "%s", v.get<std::string>().c_str());
        // Reports a change only on Enter, so half-typed text never reaches the component.
        if (ImGui::InputText(label, buf, sizeof buf, ImGuiInputTextFlags_EnterReturnsTrue)) {
            v = std::string(buf);
            return true;
        }
    } else if (v.is_array() && !v.empty() && v.size() <= 4 && std::all_of(v.begin(), v.end(), [](const Json& e) {
                   return e.is_number();
               })) {
        // One to four numbers share one row of drag boxes. A change to one of them writes all of
        // them back as floats, even those that were integers.
        float f[4] = {};
        for (size_t i = 0; i < v.size(); ++i) f[i] = v[i].get<float>();
        bool changed = ImGui::DragScalarN(label, ImGuiDataType_Float, f, static_cast<int>(v.size()), 0.01f);
        if (changed)
            for (size_t i = 0; i < v.size(); ++i) v[i] = f[i];
        return changed;
    } else {
        std::string text = v.dump();
        // 117 characters and three dots keep the text at 120.
        if (text.size() > 120) text = text.substr(0, 117) + "...";
        ImGui::LabelText(label, "%s", text.c_str());
    }
    return false;
}
}  // namespace

// Debug builds always allow the inspector; builds with NDEBUG need the environment variable set to
// exactly "1".
bool Inspector::Allowed() {
#ifndef NDEBUG
    return true;
#else
    const char* v = std::getenv("LIPSTICK_INSPECTOR");
    return v && std::string(v) == "1";
#endif
}

void Inspector::Draw(World& world) {
    ImGui::SetNextWindowSize(ImVec2(380, 520), ImGuiCond_FirstUseEver);
    // Begin returns false when the window is collapsed or out of view, but ImGui still needs the
    // matching End. The same holds for BeginChild and EndChild below.
    if (!ImGui::Begin("Inspector")) {
        ImGui::End();
        return;
    }
    if (saveRecording) {
        // The returned text is kept, because the button is true for one frame only and the message
        // should stay visible.
        if (ImGui::Button("Save recording")) saved_ = saveRecording();
        if (!saved_.empty()) ImGui::TextWrapped("%s", saved_.c_str());
    }
    if (ImGui::BeginChild("tree", ImVec2(0, 220), true)) {
        for (GameObject* root : world.activeScene().rootObjects()) DrawTree(root);
        for (GameObject* root : world.persistentScene().rootObjects()) DrawTree(root);
    }
    ImGui::EndChild();
    // Keeping an id instead of a pointer lets the pick outlive its object: a lookup that gives
    // null shows the hint. The cast relies on picked_ holding GameObject ids, which is what
    // DrawTree stores.
    auto* picked = static_cast<GameObject*>(ObjectRegistry::Resolve(Handle::FromId(picked_)));
    if (picked) DrawObject(picked);
    else ImGui::TextDisabled("pick an object above");
    ImGui::End();
}

void Inspector::DrawTree(GameObject* go) {
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
    // A leaf flag drops the arrow from objects without children.
    if (go->transform()->childCount() == 0) flags |= ImGuiTreeNodeFlags_Leaf;
    if (go->GetInstanceID() == picked_) flags |= ImGuiTreeNodeFlags_Selected;
    // Inactive objects are greyed. The pop below repeats this condition, so nothing in between may
    // change the object's active state.
    if (!go->activeInHierarchy()) ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.6f, 0.6f, 0.6f, 1));
    // The instance id identifies the node, so siblings with the same name stay apart and a renamed
    // object keeps its open state.
    bool open = ImGui::TreeNodeEx(reinterpret_cast<void*>(static_cast<uintptr_t>(go->GetInstanceID())), flags, "%s",
                                  go->name.c_str());
    if (!go->activeInHierarchy()) ImGui::PopStyleColor();
    // Refers to the item drawn last, so it has to come before the children are drawn.
    if (ImGui::IsItemClicked()) picked_ = go->GetInstanceID();
    if (open) {
        for (Transform* child : go->transform()->children()) DrawTree(child->gameObject());
        // ImGui wants a pop only for nodes that reported open.
        ImGui::TreePop();
    }
}

void Inspector::DrawObject(GameObject* go) {
    bool active = go->activeSelf();
    if (ImGui::Checkbox(go->name.c_str(), &active)) go->SetActive(active);
    Transform* t = go->transform();
    // The widgets edit these copies, and a setter runs only on a change, so merely showing an
    // object doesn't write to its transform. Each call takes the address of x and edits three
    // floats from there, so x, y and z must lie next to each other.
    Vector3 p = t->localPosition(), e = t->localEulerAngles(), s = t->localScale();
    if (ImGui::DragFloat3("position", &p.x, 0.01f)) t->SetLocalPosition(p);
    if (ImGui::DragFloat3("rotation", &e.x, 0.5f)) t->SetLocalEulerAngles(e);
    if (ImGui::DragFloat3("scale", &s.x, 0.01f)) t->SetLocalScale(s);
    for (const auto& c : go->components()) {
        const ComponentType& type = c->Type();
        // Scopes the widget ids by component, so that two components of one type, or fields
        // sharing a name, don't react together.
        ImGui::PushID(c.get());
        if (ImGui::CollapsingHeader(type.name.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) {
            type.ForEachField([&](const FieldEntry& f) {
                SaveContext save;
                // The value is read afresh each frame, so the panel follows changes made by the
                // running game.
                Json v = f.Save(c.get(), save);
                if (EditJson(f.name.c_str(), v)) {
                    LoadContext load;
                    // The component and field names give the loader the context of the edit. Its
                    // errors are logged as warnings and the panel carries on.
                    load.component = type.name;
                    load.field = f.name;
                    f.Load(c.get(), v, load);
                    for (const auto& err : load.errors) Log::Warning("inspector: " + err);
                }
            });
        }
        ImGui::PopID();
    }
}

}  // namespace lip
