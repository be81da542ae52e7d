#include "platform/scene/ComponentCatalogue.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "platform/core/ComponentType.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"

namespace lip {

namespace {
// Floats are stored as doubles in the JSON, so 0.1f would print as 0.10000000149011612; six figures are what the
// loader's float fields hold anyway, and they keep the document stable.
Json Rounded(const Json& v) {
    if (v.is_number_float()) {
        double d = v.get<double>();
        if (!std::isfinite(d)) return v;
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.6g", d);
        double r = std::strtod(buf, nullptr);
        if (r == std::floor(r) && std::fabs(r) < 1e15) return static_cast<int64_t>(r);
        return r;
    }
    if (v.is_array()) {
        Json out = Json::array();
        for (const auto& e : v) out.push_back(Rounded(e));
        return out;
    }
    if (v.is_object()) {
        Json out = Json::object();
        for (auto it = v.begin(); it != v.end(); ++it) out[it.key()] = Rounded(it.value());
        return out;
    }
    return v;
}

struct FieldInfo {
    std::string name, kind, meaning;
    Json defaultValue;
};

struct TypeInfo {
    const ComponentType* type;
    std::vector<FieldInfo> fields;
    std::vector<std::string> methods;
};

std::vector<TypeInfo> Collect(World& world) {
    std::vector<TypeInfo> out;
    GameObject* host = world.CreateUnderConstruction("Describe", nullptr, &world.templateScene());
    for (const ComponentType* type : TypeRegistry::All()) {
        // Abstract types cannot appear in a file; their fields show under each concrete type.
        if (!type->create || type == &Transform::StaticType()) continue;
        TypeInfo info{type, {}, {}};
        GameObject* go = world.CreateUnderConstruction(type->name, host->transform(), &world.templateScene());
        Component* sample = go->AddComponent(*type);
        SaveContext save;
        type->ForEachField([&](const FieldEntry& f) {
            FieldInfo fi{f.name, f.Kind(), f.meaning, sample ? Rounded(f.Save(sample, save)) : Json()};
            if (fi.kind.empty()) fi.kind = JsonKindName(fi.defaultValue);
            info.fields.push_back(std::move(fi));
        });
        for (const ComponentType* t = type; t; t = t->base)
            for (const MethodEntry& m : t->methods) info.methods.push_back(m.name + (m.callWithInt ? "(int)" : "()"));
        out.push_back(std::move(info));
    }
    world.Destroy(host);
    world.FlushDestroyQueue();
    return out;
}

std::string Cell(std::string s) {
    std::string out;
    for (char c : s) {
        if (c == '|') out += "\\|";
        else if (c == '\n') out += ' ';
        else out += c;
    }
    return out;
}

std::string DefaultText(const Json& v) {
    std::string s = v.dump();
    // A long table (the sound manager's clips, say) is no default anyone copies from here.
    if (s.size() > 60) s = s.substr(0, 57) + "...";
    return "`" + s + "`";
}
}  // namespace

std::string DescribeComponents(World& world, CatalogueFormat format) {
    std::vector<TypeInfo> types = Collect(world);
    if (format == CatalogueFormat::Json) {
        Json doc = Json::object();
        Json list = Json::array();
        for (const TypeInfo& t : types) {
            Json fields = Json::array();
            for (const FieldInfo& f : t.fields)
                fields.push_back({{"name", f.name}, {"kind", f.kind}, {"default", f.defaultValue}, {"meaning", f.meaning}});
            list.push_back({{"name", t.type->name},
                            {"base", t.type->base ? Json(t.type->base->name) : Json()},
                            {"summary", t.type->summary},
                            {"fields", fields},
                            {"methods", t.methods}});
        }
        doc["types"] = list;
        return doc.dump(2) + "\n";
    }
    std::string md =
        "# Component types\n\n"
        "Written by `lipstick --describe`; the build regenerates it and the tests fail when it is out of date, so\n"
        "do not edit it by hand. Every type below may stand in a scene or template file as\n"
        "`{\"type\": \"Name\", \"field\": value, ...}`; [scene-format.md](scene-format.md) says how each kind of value is\n"
        "written and [level-authoring.md](level-authoring.md) how the types make a level. A field left out keeps the\n"
        "default shown. Methods are what a Button's `onClick` and delayed calls can name.\n\n";
    for (const TypeInfo& t : types) {
        std::string anchor = t.type->name;  // headings' anchors are lower case
        for (char& c : anchor) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        md += "- [" + t.type->name + "](#" + anchor + ")\n";
    }
    for (const TypeInfo& t : types) {
        md += "\n## " + t.type->name + "\n\n";
        if (!t.type->summary.empty()) md += t.type->summary + "\n\n";
        if (t.type->base && t.type->base->name != "Component") md += "A kind of " + t.type->base->name + ".\n\n";
        if (t.fields.empty()) {
            md += "No fields.\n";
        } else {
            md += "| field | kind | default | meaning |\n|---|---|---|---|\n";
            for (const FieldInfo& f : t.fields)
                md += "| `" + f.name + "` | " + Cell(f.kind) + " | " + Cell(DefaultText(f.defaultValue)) + " | " +
                      Cell(f.meaning) + " |\n";
        }
        if (!t.methods.empty()) {
            md += "\nMethods: ";
            for (size_t i = 0; i < t.methods.size(); ++i) md += (i ? ", `" : "`") + t.methods[i] + "`";
            md += "\n";
        }
    }
    return md;
}

}  // namespace lip
