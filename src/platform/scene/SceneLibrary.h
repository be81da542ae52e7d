#pragma once
// Scenes and templates as data. A scene file is JSON: {"name": ..., "objects": [ ... ]}; see docs/scene-format.md.
// Loading happens in two passes: first every object and component is created (inert), then fields are read, so
// references by id can point anywhere in the file. Only then do the objects wake up.
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/FieldCodec.h"

namespace lip {

class World;
class Scene;
class GameObject;
class Transform;
class Component;
class Object;

struct ParsedScene {
    std::filesystem::path file;
    std::string name;
    Json doc;
};

// The engine's scene service: it loads scenes for Engine::LoadSceneNow and SceneManager, and holds the templates.
class SceneLibrary final : public EngineSystem, public SceneLoader {
public:
    static constexpr ServiceSlot kServiceSlot = ServiceSlot::Scenes;
    explicit SceneLibrary(Engine& engine);
    SceneLibrary(World& world, std::filesystem::path assetDir);
    ~SceneLibrary() override;

    // A scene from the list or the scenes folder, by name; an unknown name is logged.
    bool LoadByName(const std::string& name, const std::function<void()>& unloading) override;
    // Parses first: a broken file leaves the running scene in place.
    bool LoadFile(const std::filesystem::path& file, const std::function<void()>& unloading) override;

    // The scene list (assets/scenes/scenes.json) gives build indices; any scene file can still be loaded by name.
    const std::vector<std::string>& sceneList() const { return sceneList_; }
    const std::vector<std::string>& sceneListErrors() const { return sceneListErrors_; }
    std::optional<std::string> NameAt(int buildIndex) const override;
    int BuildIndexOf(const std::string& name) const;
    std::optional<std::filesystem::path> PathOf(const std::string& name) const;

    // Reads and checks the top-level shape; logs and returns nothing when the file is unusable.
    std::optional<ParsedScene> Parse(const std::filesystem::path& file);
    // Replaces the active scene with the parsed one. Field errors are logged and leave defaults in place.
    bool Build(const ParsedScene& scene);

    // A template's inert root, loaded from assets/templates/<name>.json on first use; null when missing or broken.
    GameObject* Template(const std::string& name);

    // Validates one file without waking anything; returns every error found.
    std::vector<std::string> Check(const std::filesystem::path& file, bool isTemplate);
    std::vector<std::string> CheckText(std::string_view text, const std::string& label, bool isTemplate);
    std::vector<std::string> CheckDocument(const Json& doc, const std::string& label, bool isTemplate);
    // Every scene and template under the asset folder.
    std::vector<std::string> CheckAll();
    // Every resource the code asks for by name (ResourceNeeds) against the asset folder. Needs marked optional
    // that are missing come back in `notes`, not as errors.
    std::vector<std::string> CheckNeeds(std::vector<std::string>* notes = nullptr);

private:
    struct Namespace {
        std::string file;
        std::map<uint64_t, Object*> ids;
    };
    struct PendingFields {
        Component* component;
        const Json* entry;
        Namespace* ns;
    };
    struct BuildState {
        std::deque<Namespace> namespaces;
        std::vector<PendingFields> pending;
        std::vector<std::string> errors;
        std::deque<Json> docs;  // template documents kept alive for pending entries
        // Each template file read once per build: a level holds hundreds of instances of the same few.
        std::map<std::string, std::pair<std::filesystem::path, const Json*>> templateDocs;
        int depth = 0;  // templates inside templates
    };

    // Where an entry sits in its file, spelt out only for an error: objects[i] of the file (no parent), or the
    // parent's path and children[i].
    struct Place {
        Transform* parent;
        size_t index;
        std::string Text() const;
    };
    // depth: the object's level in the hierarchy, roots being 1.
    GameObject* BuildObject(const Json& o, Transform* parent, Scene* scene, Namespace& ns, BuildState& st,
                            const Place& place, int depth);
    GameObject* BuildTemplateInstance(const Json& o, Transform* parent, Scene* scene, Namespace& ns,
                                      BuildState& st, const Place& place, int depth);
    void BuildChildren(const Json& o, GameObject* go, Scene* scene, Namespace& ns, BuildState& st, int depth);
    void ReadObjectMembers(const Json& o, GameObject* go, Namespace& ns, LoadContext& ctx);
    void ApplyFields(BuildState& st);
    std::vector<GameObject*> BuildAll(const Json& objects, Scene* scene, const std::string& file, BuildState& st);
    static bool CheckShape(const Json& doc, const std::filesystem::path& file, std::vector<std::string>& errors);
    std::optional<Json> ReadJson(const std::filesystem::path& file, std::vector<std::string>& errors);
    std::optional<std::filesystem::path> TemplatePath(const std::string& name) const;
    void LoadSceneList();

    Engine* owner_ = nullptr;  // the owning engine, when this is its scene service
    World& world_;
    std::filesystem::path assetDir_;
    std::vector<std::string> sceneList_;
    std::vector<std::string> sceneListErrors_;  // why the list is missing, unusable or incomplete
    std::map<std::string, uint64_t> templateRoots_;  // name -> instance id of the cached root
};

// What the code loads by name rather than through a scene field, declared where it is loaded so that the
// scene checker can see that an asset provides each:
//   LIP_NEEDS_RESOURCE(Template, "InAppReview");
// Optional needs are things the code copes without (it logs and goes on); the checker only notes them.
class ResourceNeeds {
public:
    enum class Kind { Template, Scene, Sound, Sprite };
    struct Need {
        Kind kind;
        std::string name;
        bool required;
        std::string where;
    };
    static int Add(Kind kind, std::string name, bool required, std::string where);
    static const std::vector<Need>& All();
};

#define LIP_NEEDS_RESOURCE_CAT2(a, b) a##b
#define LIP_NEEDS_RESOURCE_CAT(a, b) LIP_NEEDS_RESOURCE_CAT2(a, b)
#define LIP_NEEDS_RESOURCE(kind, name)                                                                         \
    static const int LIP_NEEDS_RESOURCE_CAT(lipNeed_, __LINE__) =                                               \
        ::lip::ResourceNeeds::Add(::lip::ResourceNeeds::Kind::kind, name, true, __FILE__)
#define LIP_MAY_NEED_RESOURCE(kind, name)                                                                      \
    static const int LIP_NEEDS_RESOURCE_CAT(lipNeed_, __LINE__) =                                               \
        ::lip::ResourceNeeds::Add(::lip::ResourceNeeds::Kind::kind, name, false, __FILE__)

// Templates loadable by name, for game code ("InAppReview").
class Resources {
public:
    static GameObject* Load(const std::string& name);
};

}  // namespace lip
