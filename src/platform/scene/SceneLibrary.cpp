/*
 * Turns scene and template JSON into objects in the world, and checks the same documents by
 * building them and throwing the result away. A load goes from name to path to parsed document,
 * and only then replaces the active scene. Building has two passes that share a BuildState: the
 * first creates objects and components and records ids, the second fills in component fields, so a
 * field may name an id that stands later in the file. Template instances go through the same code,
 * each with its own Namespace of ids. Problems are gathered as text while the rest is still built.
 */
#include "platform/scene/SceneLibrary.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/assets/Assets.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/JsonReader.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"

namespace lip {

namespace {
// 64 MiB, or 67108864 bytes. It holds for scenes, templates and the scene list alike, since they
// are all read through ReadJson().
constexpr uintmax_t kMaxSceneFileBytes = 64u << 20;
// Counts templates inside templates, not instances side by side. It is what ends the build of a
// template whose own document contains an instance of itself.
constexpr int kMaxTemplateDepth = 16;
// Deeper trees are cut off with an error: walks over the hierarchy (paths, activation, destruction) recurse.
constexpr int kMaxObjectDepth = 256;

// The members allowed on an object or a template instance. A member added to the format has to be
// listed here too, or BuildObject() and BuildTemplateInstance() report it as unknown.
const char* const kObjectKeys[] = {"id", "name", "tag", "layer", "active", "transform", "components", "children",
                                   "template", "overrides"};

// Names are looked up, not joined blindly: no separators, parent steps or NUL (which would cut the path short).
bool IsPlainName(const std::string& name) {
    // The length 3 is spelt out because the set contains a NUL, at which a plain C string would
    // end. "level.1" passes, while "a/b" and ".." do not.
    return !name.empty() && name.find_first_of(std::string("/\\\0", 3)) == std::string::npos && name != "." &&
           name != "..";
}

// The number of single-letter insertions, removals and replacements that turn a into b, ignoring
// case: "Buton" to "Button" is 1. One row of the usual table is enough, as each cell needs only
// its left, upper and diagonal neighbours.
size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        // Holds the diagonal neighbour, which the row has already overwritten by the time the next
        // cell needs it.
        size_t diag = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t up = row[j];
            // The casts matter: tolower is undefined for a negative char other than EOF, which a
            // byte above 127 can be.
            const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                              std::tolower(static_cast<unsigned char>(b[j - 1]));
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (same ? 0 : 1)});
            diag = up;
        }
    }
    return row[b.size()];
}

// The registry holds well over a hundred types: name the few a typo most likely meant, and where the rest are.
std::string SuggestTypes(const std::string& wrong) {
    std::vector<std::pair<size_t, std::string>> near;
    for (const ComponentType* t : TypeRegistry::All()) {
        if (!t->create) continue;
        size_t d = EditDistance(wrong, t->name);
        // The tolerance grows with the word: a 5-letter name allows 2 edits, a 12-letter one
        // allows 4.
        if (d <= std::max<size_t>(2, wrong.size() / 3)) near.emplace_back(d, t->name);
    }
    // Sorts by distance first and by name among equals, so the three suggestions kept are the
    // closest and come out in a steady order.
    std::sort(near.begin(), near.end());
    std::string out;
    for (size_t i = 0; i < near.size() && i < 3; ++i) out += (i ? ", " : "; did you mean ") + near[i].second;
    if (!near.empty()) out += "?";
    return out + " (lipstick --describe lists every type)";
}

bool IsKnownObjectKey(const std::string& k) {
    for (const char* key : kObjectKeys)
        if (k == key) return true;
    return false;
}
}  // namespace

// The scene list is read once, here; scenes added to the list file later are not seen by this
// library.
SceneLibrary::SceneLibrary(World& world, std::filesystem::path assetDir) : world_(world), assetDir_(std::move(assetDir)) {
    LoadSceneList();
}

// The list is already loaded when the engine learns of this loader, because the delegated
// constructor runs first. The engine is remembered so that the destructor can take the
// registration back.
SceneLibrary::SceneLibrary(Engine& engine) : SceneLibrary(engine.world(), engine.assetDir()) {
    owner_ = &engine;
    engine.UseSceneLoader(this);
}

SceneLibrary::~SceneLibrary() {
    // Another loader may have been installed in the meantime; it must stay, so only a registration
    // that still points here is cleared.
    if (owner_ && owner_->sceneLoader() == this) owner_->UseSceneLoader(nullptr);
}

namespace {
const ProvideService<SceneLibrary> kSceneService{ServiceSlot::Scenes};
}  // namespace

bool SceneLibrary::LoadByName(const std::string& name, const std::function<void()>& unloading) {
    auto path = PathOf(name);
    if (!path) {
        Log::Error("scene \"" + name + "\" is not in the scene list nor in " + (assetDir_ / "scenes").string());
        return false;
    }
    return LoadFile(*path, unloading);
}

// Parsing comes before the callback and before the scene is replaced, so a missing or malformed
// file leaves the current scene running. The callback is optional and runs while the old scene is
// still in place.
bool SceneLibrary::LoadFile(const std::filesystem::path& file, const std::function<void()>& unloading) {
    auto parsed = Parse(file);
    if (!parsed) return false;
    if (unloading) unloading();
    return Build(*parsed);
}

void SceneLibrary::LoadSceneList() {
    auto file = assetDir_ / "scenes" / "scenes.json";
    // A reference to the member, so what is found here stays available for CheckAll() to repeat.
    std::vector<std::string>& errors = sceneListErrors_;
    // A missing list is not logged here, since tests and tools run engines without scenes; the start and
    // --check-scenes report it.
    std::error_code ec;
    // With an error_code these queries do not throw on a file system error; a folder that cannot
    // be examined counts as absent.
    if (!std::filesystem::is_directory(assetDir_ / "scenes", ec)) {
        errors.push_back((assetDir_ / "scenes").string() + ": no scenes folder, so no scene list");
        return;
    }
    if (!std::filesystem::exists(file, ec)) {
        errors.push_back(file.string() + ": no scene list");
        return;
    }
    auto doc = ReadJson(file, errors);
    if (doc && doc->is_object() && doc->contains("scenes") && (*doc)["scenes"].is_array()) {
        // An entry that is not a string is reported and skipped, so the names after it move up: in
        // ["a", 5, "b"] the scene "b" gets index 1.
        for (auto& s : (*doc)["scenes"])
            if (s.is_string()) sceneList_.push_back(s.get<std::string>());
            else errors.push_back(file.string() + ": scene list entries must be names");
        if (sceneList_.empty()) errors.push_back(file.string() + ": the scene list names no scenes");
    } else if (doc) {
        errors.push_back(file.string() + ": expected {\"scenes\": [names]}");
    }
    for (auto& e : errors) Log::Error(e);
}

std::optional<std::string> SceneLibrary::NameAt(int buildIndex) const {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(sceneList_.size())) return std::nullopt;
    return sceneList_[static_cast<size_t>(buildIndex)];
}

// The first match wins when a name is listed twice. A scene that is not in the list gets -1, which
// NameAt() in turn answers with nothing.
int SceneLibrary::BuildIndexOf(const std::string& name) const {
    for (size_t i = 0; i < sceneList_.size(); ++i)
        if (sceneList_[i] == name) return static_cast<int>(i);
    return -1;
}

std::optional<std::filesystem::path> SceneLibrary::PathOf(const std::string& name) const {
    if (!IsPlainName(name)) return std::nullopt;
    auto p = assetDir_ / "scenes" / (name + ".json");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(p, ec)) return std::nullopt;
    return p;
}

// The templates folder is searched first, so it wins when both folders hold a file of the same
// name.
std::optional<std::filesystem::path> SceneLibrary::TemplatePath(const std::string& name) const {
    if (!IsPlainName(name)) return std::nullopt;
    for (const char* dir : {"templates", "resources"}) {
        auto p = assetDir_ / dir / (name + ".json");
        std::error_code ec;
        if (std::filesystem::is_regular_file(p, ec)) return p;
    }
    return std::nullopt;
}

std::optional<Json> SceneLibrary::ReadJson(const std::filesystem::path& file, std::vector<std::string>& errors) {
    std::string error;
    JsonReadLimits limits;
    limits.maxBytes = kMaxSceneFileBytes;
    auto doc = ReadJsonFile(file, &error, limits);
    if (!doc) errors.push_back(std::move(error));
    return doc;
}

// Reports only the first problem, as each test relies on the one before it. The count is compared
// with its value on entry, so errors already in the list do not make a sound document fail.
bool SceneLibrary::CheckShape(const Json& doc, const std::filesystem::path& file, std::vector<std::string>& errors) {
    size_t before = errors.size();
    if (!doc.is_object()) errors.push_back(file.string() + ": top level must be an object {\"name\", \"objects\"}");
    else if (!doc.contains("objects") || !doc["objects"].is_array())
        errors.push_back(file.string() + ": \"objects\" must be an array");
    else if (doc.contains("name") && !doc["name"].is_string())
        errors.push_back(file.string() + ": \"name\" must be a string");
    return errors.size() == before;
}

std::optional<ParsedScene> SceneLibrary::Parse(const std::filesystem::path& file) {
    std::vector<std::string> errors;
    auto doc = ReadJson(file, errors);
    if (doc) CheckShape(*doc, file, errors);
    if (!errors.empty()) {
        for (auto& e : errors) Log::Error(e);
        return std::nullopt;
    }
    ParsedScene p;
    p.file = file;
    // A file without a name takes its own: intro.json becomes "intro". This must be read before
    // the document is moved out below.
    p.name = doc->contains("name") ? (*doc)["name"].get<std::string>() : file.stem().string();
    p.doc = std::move(*doc);
    return p;
}

// Returns true even when some objects or fields were bad: those are logged, and the scene stands
// with what could be built.
bool SceneLibrary::Build(const ParsedScene& parsed) {
    Scene& scene = world_.ReplaceActiveScene(parsed.name);
    scene.path = parsed.file.string();
    // Looked up by the document's name, which is the file's stem only when the document gives
    // none; -1 when the list does not have it.
    scene.buildIndex = BuildIndexOf(parsed.name);
    BuildState st;
    auto roots = BuildAll(parsed.doc["objects"], &scene, parsed.file.string(), st);
    for (auto& e : st.errors) Log::Error(e);
    // Construction is finished only after BuildAll() has applied the component fields, so no root
    // is finished while its references are still unset.
    for (GameObject* r : roots)
        if (ObjectRegistry::Resolve(r->GetHandle())) world_.FinishConstruction(r);
    return true;
}

// Builds the objects of one document and then applies the collected fields. The result may be
// shorter than the array, since an entry that could not be built adds no root. The document must
// outlive the call, because pending entries point into it.
std::vector<GameObject*> SceneLibrary::BuildAll(const Json& objects, Scene* scene, const std::string& file,
                                                BuildState& st) {
    // This reference, and the pointers kept in pending entries, stay in use while nested templates
    // add more namespaces, so the container must not move its elements when it grows.
    Namespace& ns = st.namespaces.emplace_back();
    ns.file = file;
    std::vector<GameObject*> roots;
    for (size_t i = 0; i < objects.size(); ++i)
        if (GameObject* go = BuildObject(objects[i], nullptr, scene, ns, st, {nullptr, i}, 1)) roots.push_back(go);
    ApplyFields(st);
    return roots;
}

// Names a spot in the file for messages about an object that does not exist yet: "objects[2]" for
// a root, or the parent's path followed by "/children[0]" below it.
std::string SceneLibrary::Place::Text() const {
    if (!parent) return "objects[" + std::to_string(index) + "]";
    return parent->gameObject()->Path() + "/children[" + std::to_string(index) + "]";
}

// The members an object and a template instance share: id, tag, layer, active and transform.
void SceneLibrary::ReadObjectMembers(const Json& o, GameObject* go, Namespace& ns, LoadContext& ctx) {
    if (o.contains("id")) {
        ctx.field = "id";
        if (!o["id"].is_number_integer() && !o["id"].is_number_unsigned()) ctx.Error("\"id\" must be a whole number");
        else if (!ns.ids.emplace(o["id"].get<uint64_t>(), go).second) ctx.Error("duplicate id " + o["id"].dump());
    }
    if (o.contains("tag")) {
        ctx.field = "tag";
        FieldCodec<std::string>::Read(o["tag"], go->tag, ctx);
    }
    if (o.contains("layer")) {
        int layer = 0;
        ctx.field = "layer";
        if (FieldCodec<int>::Read(o["layer"], layer, ctx)) {
            if (layer < 0 || layer > 31) ctx.Error("layer must be 0-31");
            else go->SetLayer(layer);
        }
    }
    if (o.contains("active")) {
        bool active = true;
        ctx.field = "active";
        if (FieldCodec<bool>::Read(o["active"], active, ctx)) go->SetActive(active);
    }
    if (o.contains("transform")) {
        const Json& t = o["transform"];
        ctx.field = "transform";
        if (!t.is_object()) ctx.Error("must be an object");
        else
            for (auto it = t.begin(); it != t.end(); ++it) {
                // Each part is set on its own, so a bad rotation is reported as
                // "transform.rotation" and does not keep a good position from being applied.
                ctx.field = "transform." + it.key();
                if (it.key() == "position") {
                    Vector3 p;
                    if (FieldCodec<Vector3>::Read(it.value(), p, ctx)) go->transform()->SetLocalPosition(p);
                } else if (it.key() == "rotation") {
                    Quaternion q;
                    if (FieldCodec<Quaternion>::Read(it.value(), q, ctx)) go->transform()->SetLocalRotation(q);
                } else if (it.key() == "scale") {
                    Vector3 sc;
                    if (FieldCodec<Vector3>::Read(it.value(), sc, ctx)) go->transform()->SetLocalScale(sc);
                } else {
                    ctx.Error("unknown member");
                }
            }
    }
    // Cleared so that an error added later through the same context is not put down to the last
    // member read.
    ctx.field.clear();
}

void SceneLibrary::BuildChildren(const Json& o, GameObject* go, Scene* scene, Namespace& ns, BuildState& st,
                                 int depth) {
    const Json& kids = o["children"];
    if (kids.empty()) return;
    // Roots have depth 1, so an object at depth 256 is kept but its children are not. One error
    // stands for all of them, and an empty child list has already returned without any.
    if (depth >= kMaxObjectDepth) {
        st.errors.push_back(ns.file + ": object \"" + go->Path() + "\": children nest deeper than " +
                            std::to_string(kMaxObjectDepth) + " levels; the deeper ones are left out");
        return;
    }
    for (size_t i = 0; i < kids.size(); ++i) BuildObject(kids[i], go->transform(), scene, ns, st, {go->transform(), i}, depth + 1);
}

// Returns null only when nothing could be created, as for an entry that is not an object or an
// instance whose template fails. Other mistakes are recorded and the object is kept with the
// members that were right.
GameObject* SceneLibrary::BuildObject(const Json& o, Transform* parent, Scene* scene, Namespace& ns, BuildState& st,
                                      const Place& place, int depth) {
    if (!o.is_object()) {
        st.errors.push_back(ns.file + ": object \"" + place.Text() + "\": expected an object, got " + JsonKindName(o));
        return nullptr;
    }
    // An instance takes the other path before anything is created here, since its object comes
    // from the template's document.
    if (o.contains("template")) return BuildTemplateInstance(o, parent, scene, ns, st, place, depth);

    std::string name = "GameObject";
    bool badName = false;
    if (o.contains("name")) {
        if (o["name"].is_string()) name = o["name"].get<std::string>();
        else badName = true;
    }
    GameObject* go = world_.CreateUnderConstruction(name, parent, scene);
    // The path is spelt out only for an error.
    auto err = [&](const std::string& msg) { st.errors.push_back(ns.file + ": object \"" + go->Path() + "\": " + msg); };
    if (badName) err("\"name\" must be a string");
    for (auto it = o.begin(); it != o.end(); ++it)
        if (!IsKnownObjectKey(it.key())) err("unknown member \"" + it.key() + "\"");

    LoadContext ctx;
    ctx.file = ns.file;
    ctx.object = go;
    ReadObjectMembers(o, go, ns, ctx);
    for (auto& e : ctx.errors) st.errors.push_back(e);

    if (o.contains("components")) {
        const Json& comps = o["components"];
        if (!comps.is_array()) err("\"components\" must be an array");
        else
            for (size_t i = 0; i < comps.size(); ++i) {
                const Json& c = comps[i];
                auto cerr = [&](const std::string& msg) { err("components[" + std::to_string(i) + "]: " + msg); };
                if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
                    cerr("expected {\"type\": name, ...}");
                    continue;
                }
                std::string typeName = c["type"].get<std::string>();
                const ComponentType* type = TypeRegistry::Find(typeName);
                if (!type) {
                    cerr("unknown component type \"" + typeName + "\"" + SuggestTypes(typeName));
                    continue;
                }
                if (type == &Transform::StaticType()) {
                    cerr("the Transform is implicit; use the object's \"transform\" member");
                    continue;
                }
                // A bad entry is skipped on its own, so the components after it are still added,
                // and the index in messages is the position in the array.
                Component* comp = go->AddComponent(*type);
                if (!comp) {
                    cerr("component type \"" + typeName + "\" cannot be created");
                    continue;
                }
                if (c.contains("id")) {
                    if (!c["id"].is_number_integer() && !c["id"].is_number_unsigned())
                        cerr("\"id\" must be a whole number");
                    else if (!ns.ids.emplace(c["id"].get<uint64_t>(), comp).second)
                        cerr("duplicate id " + c["id"].dump());
                }
                // Set at once instead of with the other fields, and so before the object is
                // finished; ApplyFields() passes over this key.
                if (c.contains("enabled")) {
                    if (c["enabled"].is_boolean()) comp->SetEnabled(c["enabled"].get<bool>());
                    else cerr("\"enabled\" must be true or false");
                }
                // Fields wait until every object exists, since a value may refer to an id further
                // down. The entry is kept by pointer, so the document has to stay alive and
                // unmoved until ApplyFields() has run.
                st.pending.push_back({comp, &c, &ns});
            }
    }
    if (o.contains("children")) {
        if (!o["children"].is_array()) err("\"children\" must be an array");
        else BuildChildren(o, go, scene, ns, st, depth);
    }
    return go;
}

// Builds the template's root in place of the instance, then lays the instance's own members,
// overrides and children over it, in that order. Ids in the template resolve in the template's
// namespace, and ids in the instance's members and overrides in that of the file that places it.
GameObject* SceneLibrary::BuildTemplateInstance(const Json& o, Transform* parent, Scene* scene, Namespace& ns,
                                                BuildState& st, const Place& place, int depth) {
    // Uses the place in the file, since most of these errors arise before the root exists.
    auto err = [&](const std::string& msg) { st.errors.push_back(ns.file + ": object \"" + place.Text() + "\": " + msg); };
    if (!o["template"].is_string()) {
        err("\"template\" must be a template name");
        return nullptr;
    }
    std::string name = o["template"].get<std::string>();
    // Within one build each template file is parsed once, however often it is placed. Only
    // well-formed documents are stored, so every further instance of a broken one reads and
    // reports it again.
    auto cached = st.templateDocs.find(name);
    std::optional<std::filesystem::path> file;
    if (cached != st.templateDocs.end()) file = cached->second.first;
    else file = TemplatePath(name);
    if (!file) {
        err("template \"" + name + "\" not found in " + (assetDir_ / "templates").string());
        return nullptr;
    }
    if (st.depth >= kMaxTemplateDepth) {
        err("templates nest deeper than " + std::to_string(kMaxTemplateDepth) + " (a template that contains itself?)");
        return nullptr;
    }
    if (cached == st.templateDocs.end()) {
        auto doc = ReadJson(*file, st.errors);
        if (!doc) return nullptr;
        if (!doc->is_object() || !doc->contains("objects") || !(*doc)["objects"].is_array() ||
            (*doc)["objects"].size() != 1) {
            err(file->string() + ": a template must hold exactly one root object in \"objects\"");
            return nullptr;
        }
        cached = st.templateDocs.emplace(name, std::pair{*file, &st.docs.emplace_back(std::move(*doc))}).first;
    }
    const Json& tdoc = *cached->second.second;
    Namespace& tns = st.namespaces.emplace_back();
    tns.file = file->string();
    // Raised only while the template's own tree is built, so instances next to each other do not
    // add up. The object depth is passed on unchanged, as the template's root takes the instance's
    // level.
    ++st.depth;
    // Within the template file its root is objects[0]; in the hierarchy it stands where the instance stands.
    GameObject* root = BuildObject(tdoc["objects"][0], parent, scene, tns, st, {nullptr, 0}, depth);
    --st.depth;
    if (!root) return nullptr;

    // The instance's own members override the template root's.
    LoadContext ctx;
    ctx.file = ns.file;
    ctx.object = root;
    if (o.contains("name")) {
        ctx.field = "name";
        FieldCodec<std::string>::Read(o["name"], root->name, ctx);
    }
    for (auto it = o.begin(); it != o.end(); ++it)
        if (!IsKnownObjectKey(it.key()) || it.key() == "components") {
            ctx.field = it.key();
            ctx.Error(it.key() == "components" ? "a template instance changes components through \"overrides\""
                                               : "unknown member");
        }
    ReadObjectMembers(o, root, ns, ctx);
    if (o.contains("overrides")) {
        const Json& ov = o["overrides"];
        if (!ov.is_array()) {
            err("\"overrides\" must be an array of {\"path\", \"type\", \"fields\"}");
        } else {
            for (size_t i = 0; i < ov.size(); ++i) {
                const Json& e = ov[i];
                std::string owhere = "overrides[" + std::to_string(i) + "]";
                if (!e.is_object() || !e.contains("type") || !e["type"].is_string() || !e.contains("fields") ||
                    !e["fields"].is_object() || (e.contains("path") && !e["path"].is_string())) {
                    err(owhere + ": expected {\"path\": \"Child/Path\", \"type\": name, \"fields\": {...}}");
                    continue;
                }
                std::string p = e.value("path", std::string());
                // An empty or missing path means the template's root. The search runs before the
                // instance's own children are added, so an override cannot reach those.
                Transform* target = p.empty() ? root->transform() : root->transform()->Find(p);
                if (!target) {
                    err(owhere + ": no child \"" + p + "\" in template \"" + name + "\"");
                    continue;
                }
                const ComponentType* type = TypeRegistry::Find(e["type"].get<std::string>());
                Component* comp = nullptr;
                if (type)
                    for (auto& c : target->gameObject()->components())
                        if (c->Type().IsA(*type)) {
                            comp = c.get();
                            break;
                        }
                if (!comp) {
                    err(owhere + ": \"" + target->gameObject()->Path() + "\" has no component " +
                        e["type"].get<std::string>());
                    continue;
                }
                // Has to be handled here, because ApplyFields() skips the key.
                if (e["fields"].contains("enabled") && e["fields"]["enabled"].is_boolean())
                    comp->SetEnabled(e["fields"]["enabled"].get<bool>());
                // Queued after the template's own entries, and ApplyFields() goes in order, so the
                // override has the last word: a fontSize of 10 in the template and 20 here ends as
                // 20. With nested templates the outermost instance wins in the same way.
                st.pending.push_back({comp, &e["fields"], &ns});
            }
        }
    }
    for (auto& e : ctx.errors) st.errors.push_back(e);
    // These join the template's own children under the same root, but their ids belong to the
    // placing file's namespace.
    if (o.contains("children") && o["children"].is_array()) BuildChildren(o, root, scene, ns, st, depth);
    return root;
}

// The second pass. It walks the entries in the order they were queued, which is what lets
// overrides replace template values, and it looks ids up in the namespace each entry was recorded
// with.
void SceneLibrary::ApplyFields(BuildState& st) {
    for (auto& p : st.pending) {
        Component* c = p.component;
        if (!ObjectRegistry::Resolve(c->GetHandle())) continue;
        const ComponentType& type = c->Type();
        LoadContext ctx;
        ctx.file = p.ns->file;
        ctx.object = c->gameObject();
        ctx.component = type.name;
        Namespace* ns = p.ns;
        ctx.resolveId = [ns](uint64_t id) -> Object* {
            auto it = ns->ids.find(id);
            return it == ns->ids.end() ? nullptr : it->second;
        };
        // A field that names a template may load it in the middle of this loop. Template() works
        // with a BuildState of its own, so the list being walked does not change.
        ctx.resolveTemplate = [this](const std::string& name) -> Object* { return Template(name); };
        for (auto it = p.entry->begin(); it != p.entry->end(); ++it) {
            const std::string& key = it.key();
            // The first pass has dealt with these three; looked up as fields they could be
            // reported as unknown.
            if (key == "type" || key == "id" || key == "enabled") continue;
            ctx.field = key;
            const FieldEntry* f = type.FindField(key);
            if (!f) {
                ctx.Error("unknown field");
                continue;
            }
            f->Load(c, it.value(), ctx);
        }
        for (auto& e : ctx.errors) st.errors.push_back(e);
    }
    st.pending.clear();
}

// Gives the shared root of a template, building it at the first request. The cache keeps an
// instance id and not a pointer, so a root that has since been destroyed fails to resolve and is
// built anew.
GameObject* SceneLibrary::Template(const std::string& name) {
    auto cached = templateRoots_.find(name);
    if (cached != templateRoots_.end())
        if (auto* go = static_cast<GameObject*>(ObjectRegistry::Resolve(Handle::FromId(cached->second)))) return go;
    auto file = TemplatePath(name);
    if (!file) {
        Log::Error("template \"" + name + "\" not found in " + (assetDir_ / "templates").string());
        return nullptr;
    }
    // Reserve the name first, so a template that refers to itself gets an error instead of recursing.
    templateRoots_[name] = 0;
    BuildState st;
    // A small document with one instance of the template, so the file passes the same shape and
    // depth checks as one placed in a scene.
    Json wrapper = {{"objects", Json::array({Json{{"template", name}}})}};
    auto roots = BuildAll(wrapper["objects"], &world_.templateScene(), file->string(), st);
    for (auto& e : st.errors) Log::Error(e);
    if (roots.empty()) {
        // Forgets the name after a failure, so a later request tries the file again.
        templateRoots_.erase(name);
        return nullptr;
    }
    templateRoots_[name] = roots[0]->GetInstanceID();
    return roots[0];
}

std::vector<std::string> SceneLibrary::Check(const std::filesystem::path& file, bool isTemplate) {
    std::vector<std::string> errors;
    auto doc = ReadJson(file, errors);
    if (!doc) return errors;
    return CheckDocument(*doc, file.string(), isTemplate);
}

// Checks text that need not come from a file; the label takes the path's place in messages.
std::vector<std::string> SceneLibrary::CheckText(std::string_view text, const std::string& label, bool isTemplate) {
    std::string error;
    auto doc = ParseJsonText(text, &error);
    if (!doc) return {label + ": " + error};
    return CheckDocument(*doc, label, isTemplate);
}

// A wrong shape ends the check, because there would be no object list to build. A wrong number of
// template roots is only noted, so the remaining mistakes show up in the same run.
std::vector<std::string> SceneLibrary::CheckDocument(const Json& doc, const std::string& label, bool isTemplate) {
    std::vector<std::string> errors;
    if (!CheckShape(doc, label, errors)) return errors;
    if (isTemplate && doc["objects"].size() != 1)
        errors.push_back(label + ": a template must hold exactly one root object in \"objects\"");
    BuildState st;
    // Built among the templates, where nothing wakes up, then thrown away.
    auto roots = BuildAll(doc["objects"], &world_.templateScene(), label, st);
    // Visits each object below a root and puts the object's path before what its components
    // report. The recursion is bounded by the depth limit the build has already applied.
    std::function<void(GameObject*)> bindings = [&](GameObject* go) {
        std::vector<std::string> found;
        for (const auto& c : go->components()) c->CheckBindings(found);
        for (auto& e : found) errors.push_back(label + ": object \"" + go->Path() + "\": " + e);
        for (Transform* t : go->transform()->children()) bindings(t->gameObject());
    };
    for (GameObject* r : roots)
        if (ObjectRegistry::Resolve(r->GetHandle())) bindings(r);
    for (GameObject* r : roots) world_.Destroy(r);
    // Flushed at once, so the objects of one checked document are gone before the next is built.
    world_.FlushDestroyQueue();
    errors.insert(errors.end(), st.errors.begin(), st.errors.end());
    return errors;
}

// Covers the scene list, the documents in the three folders, and last the listed names that have
// no file. A folder that does not exist is passed over.
std::vector<std::string> SceneLibrary::CheckAll() {
    // A build without a usable scene list would start on an empty scene.
    std::vector<std::string> errors = sceneListErrors_;
    for (auto [dir, isTemplate] : {std::pair{"scenes", false}, std::pair{"templates", true}, std::pair{"resources", true}}) {
        std::error_code ec;
        auto root = assetDir_ / dir;
        if (!std::filesystem::is_directory(root, ec)) continue;
        std::vector<std::filesystem::path> files;
        // The scene list lies in the same folder but has no "objects", so it would fail as a
        // scene.
        for (auto& entry : std::filesystem::directory_iterator(root, ec))
            if (entry.path().extension() == ".json" && entry.path().filename() != "scenes.json") files.push_back(entry.path());
        // Directory order is unspecified; sorting keeps the report the same from run to run.
        std::sort(files.begin(), files.end());
        for (auto& f : files) {
            auto e = Check(f, isTemplate);
            errors.insert(errors.end(), e.begin(), e.end());
        }
    }
    for (auto& name : sceneList_)
        if (!PathOf(name))
            errors.push_back((assetDir_ / "scenes" / "scenes.json").string() + ": names \"" + name +
                             "\", but there is no scenes/" + name + ".json");
    return errors;
}

// Looks for the resources that code has declared it loads by name. A missing required one is an
// error; a missing optional one goes to notes, or is dropped when notes is null.
std::vector<std::string> SceneLibrary::CheckNeeds(std::vector<std::string>* notes) {
    // Indexed by the value of Kind, so the order here must follow the enum's.
    static constexpr const char* kKindNames[] = {"template", "scene", "sound", "sprite"};
    std::vector<std::string> errors;
    for (const ResourceNeeds::Need& need : ResourceNeeds::All()) {
        bool found = false;
        std::error_code ec;
        switch (need.kind) {
            case ResourceNeeds::Kind::Template: found = TemplatePath(need.name).has_value(); break;
            case ResourceNeeds::Kind::Scene: found = PathOf(need.name).has_value(); break;
            case ResourceNeeds::Kind::Sound:
                found = std::filesystem::is_regular_file(assetDir_ / "sounds" / (need.name + ".wav"), ec);
                break;
            case ResourceNeeds::Kind::Sprite: found = Assets::LoadSprite(need.name) != nullptr; break;
        }
        if (found) continue;
        const std::string line = std::string(kKindNames[static_cast<int>(need.kind)]) + " \"" + need.name +
                                 "\", loaded by name in " + std::filesystem::path(need.where).filename().string() +
                                 ", is not in " + assetDir_.string();
        if (need.required) errors.push_back(line);
        else if (notes) notes->push_back(line + " (optional: the game goes on without it)");
    }
    return errors;
}

int ResourceNeeds::Add(Kind kind, std::string name, bool required, std::string where) {
    // Casting const away is allowed here because the vector behind All() is not itself const. The
    // references All() has given out see the new entry.
    auto& all = const_cast<std::vector<Need>&>(All());
    all.push_back({kind, std::move(name), required, std::move(where)});
    return static_cast<int>(all.size());
}

const std::vector<ResourceNeeds::Need>& ResourceNeeds::All() {
    // Created at the first call, so declarations made while static objects are initialised find it
    // ready, whatever order the source files run in.
    static std::vector<Need> needs;
    return needs;
}

// Gives null when no engine is current, and also when the template cannot be found or built.
GameObject* Resources::Load(const std::string& name) {
    Engine* e = Engine::Current();
    return e ? e->scenes().Template(name) : nullptr;
}

}  // namespace lip
