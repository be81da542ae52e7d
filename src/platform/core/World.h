#pragma once
// The world holds the loaded scenes and runs the component passes. Each pass walks the list as it stood when the
// pass began (entries added during the pass wait for the next frame) and skips what was disabled or destroyed
// meanwhile. Destruction happens in one place: FlushDestroyQueue, at the end of the frame.
#include <deque>
#include <unordered_map>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/GameObject.h"

namespace lip {

class RoutineScheduler;
class InvokeScheduler;
struct ComponentType;

class Scene {
public:
    std::string name;
    std::string path;     // the file it came from, if any
    int buildIndex = -1;  // position in the scene list, -1 when not listed
    const std::vector<GameObject*>& rootObjects() const { return roots_; }
    size_t objectCount() const { return objects_.size(); }
    // Every object of the scene, in creation order.
    std::vector<GameObject*> AllObjects() const;

private:
    friend class World;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> roots_;
};

class World {
public:
    World(RoutineScheduler& routines, InvokeScheduler& invokes);
    ~World();
    // Destroys everything with callbacks; the world stays usable for the callbacks' own calls meanwhile.
    void Shutdown();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    Scene& activeScene() { return *active_; }
    Scene& persistentScene() { return persistent_; }
    // Objects that only serve as templates for copies: never active, never updated.
    Scene& templateScene() { return templates_; }

    // A new object in the active scene (or under parent, in the parent's scene).
    GameObject* CreateObject(std::string name, Transform* parent = nullptr);
    // Built objects stay inert until FinishConstruction; loaders use this to wire references before Awake.
    GameObject* CreateUnderConstruction(std::string name, Transform* parent, Scene* scene);
    void FinishConstruction(GameObject* root);

    // Deferred to the end of the frame. Destroying an object destroys its children.
    void Destroy(Object* obj);
    // The object's root survives scene loads.
    void KeepAcrossScenes(GameObject* obj);

    // A copy with new ids; references inside the copy point into the copy, others are kept.
    GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);
    GameObject* Instantiate(const GameObject* original, Vector3 position, Quaternion rotation,
                            Transform* parent = nullptr);

    // Active objects only. A name with '/' is a path from a root.
    GameObject* Find(std::string_view nameOrPath) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        auto take = [&](GameObject* go) {
            for (T* c : go->GetComponents<T>())
                if (includeInactive || c->enabled()) out.push_back(c);
        };
        if (includeInactive) ForEachObject(take);
        else ForEachActiveObject(take);
        return out;
    }
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        auto all = FindObjectsOfType<T>(includeInactive);
        return all.empty() ? nullptr : all.front();
    }
    // Active scene first, then the survivors; templates are not visited.
    void ForEachObject(const std::function<void(GameObject*)>& fn) const;
    // The same order, active objects only: inactive subtrees are skipped whole. Cheap enough for every frame, so
    // fn must leave the hierarchy as it is.
    template <class Fn>
    void ForEachActiveObject(Fn&& fn) const {
        for (const Scene* s : {static_cast<const Scene*>(active_.get()), static_cast<const Scene*>(&persistent_)})
            for (GameObject* r : s->roots_) VisitActive(r, fn);
    }

    // Registries of live components (enabled, on an object active in the hierarchy) for the frame passes that need
    // every one of a kind (renderers, text meshes, particles, canvases, buttons): they cost what they hold, not what
    // the scene holds. A type opts in once with TrackLive, before its first component goes live; its subclasses
    // count as it. Entries keep the order they went live in. A pass over a registry sees the entries that were live
    // when it began and are still live and not marked for destruction; entries added meanwhile wait for the next.
    static void TrackLive(const ComponentType& type);
    // `ahead(const T&, stage)` may ask for what fn will read through the component's own pointers: it is called for
    // the entry four places on (stage 0: the component and its object are on their way), two on (stage 1: they are
    // in, with the transform on its way) and one on (stage 2).
    template <class T, class Fn>
    void ForEachLive(Fn&& fn) {
        ForEachLive<T>(std::forward<Fn>(fn), [](const T&, int) {});
    }
    template <class T, class Fn, class Ahead>
    void ForEachLive(Fn&& fn, Ahead&& ahead) {
        LiveList* list = FindLive(T::StaticType());
        if (!list) return;
        ++list->passes;
        const size_t n = list->items.size();
        for (size_t i = 0; i < n; ++i) {
            // The components and their objects lie all over the heap, and waiting for each in turn was most of a
            // pass: ask for them a few entries ahead, each pointer once what holds it has arrived. fn may add
            // entries, which can move the array, so it is read afresh each time.
            const std::vector<Component*>& items = list->items;
            if (i + 8 < n) __builtin_prefetch(items[i + 8]);
            if (i + 4 < n)
                if (const Component* a = items[i + 4]) {
                    FetchObject(a->gameObject_);
                    ahead(*static_cast<const T*>(a), 0);
                }
            if (i + 2 < n)
                if (const Component* b = items[i + 2]) {
                    if (b->gameObject_ && b->gameObject_->transform_) b->gameObject_->transform_->FetchWorld();
                    ahead(*static_cast<const T*>(b), 1);
                }
            if (i + 1 < n)
                if (const Component* c = items[i + 1]) ahead(*static_cast<const T*>(c), 2);
            if (Component* c = list->items[i]; c && !c->IsDestroyPending()) fn(static_cast<T*>(c));
        }
        if (--list->passes == 0) Compact(*list);
    }
    template <class T>
    size_t LiveCount() const {
        const LiveList* list = FindLive(T::StaticType());
        return list ? list->items.size() - list->holes : 0;
    }
    // Bumped by every change to T's registry, and by every change of parent or sibling order, so callers can keep
    // orderings built from them; id() tells worlds apart.
    template <class T>
    uint64_t liveVersion() const {
        const LiveList* list = FindLive(T::StaticType());
        return list ? list->version : 0;
    }
    uint64_t hierarchyVersion() const { return hierarchyVersion_; }
    uint64_t id() const { return id_; }

    // Frame passes.
    void RunStart();
    void RunUpdate();
    void RunLateUpdate();
    void RunGui();
    void BroadcastApplicationPause(bool paused);
    void BroadcastApplicationFocus(bool focused);
    void FlushDestroyQueue();

    // Destroys every object of the active scene now, with callbacks, and starts an empty scene of the given name.
    Scene& ReplaceActiveScene(std::string name);

    RoutineScheduler& routines() { return routines_; }
    InvokeScheduler& invokes() { return invokes_; }

    // Runs one engine callback; an exception is logged with the component and hook, and the game goes on.
    template <class Fn>
    static void Call(Component* c, const char* hook, Fn&& fn) {
        try {
            fn();
        } catch (const std::exception& e) {
            ReportCallbackError(c, hook, e.what());
        }
    }

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;

    static void Refresh(Component* c) { c->inPasses_ = c->live_ && c->started_ && !c->destroyPending_; }
    // The object's fields the frame passes read (layer, activity, transform, component list), and its transform.
    static void FetchObject(const GameObject* go) {
        if (!go) return;
        __builtin_prefetch(&go->transform_);
        __builtin_prefetch(&go->layer_);
    }
    struct LiveList {
        std::vector<Component*> items;  // null where one left during a pass
        std::unordered_map<const Component*, size_t> at;
        size_t holes = 0;
        int passes = 0;  // passes walking the list now: no compaction until they end
        uint64_t version = 0;
    };
    void SetLive(Component* c, bool live);
    LiveList* FindLive(const ComponentType& type);
    const LiveList* FindLive(const ComponentType& type) const;
    static void Compact(LiveList& list);
    void AttachComponent(GameObject* go, std::unique_ptr<Component> c, const PassRunner* passes);
    void JoinPasses(Component* c, const PassRunner* passes);
    void SyncComponent(Component* c);
    void SyncSubtree(GameObject* go);
    void OnActiveChanged(GameObject* go);
    void OnParentChanged(GameObject* go, Transform* oldParent);
    void UpdateHierarchyFlags(GameObject* go, bool parentActive, std::vector<GameObject*>& changed);
    void MoveToScene(GameObject* go, Scene* scene);
    void RemoveRoot(GameObject* go);
    void MarkForDestroy(GameObject* go);
    void ReleaseComponentLists();
    GameObject* InstantiateImpl(const GameObject* original, Transform* parent, const Vector3* position,
                                const Quaternion* rotation);
    GameObject* CopyTree(const GameObject* src, Transform* parent, Scene* scene,
                         std::vector<std::pair<const Component*, Component*>>& pairs,
                         std::vector<std::pair<uint64_t, Object*>>& remap);

    RoutineScheduler& routines_;
    InvokeScheduler& invokes_;
    template <class Fn>
    static void VisitActive(GameObject* go, Fn& fn) {
        if (go->destroyPending_ || !go->activeInHierarchy_) return;
        fn(go);
        for (Transform* t : go->transform_->children_) VisitActive(t->gameObject(), fn);
    }

    Scene persistent_;
    Scene templates_;
    std::unique_ptr<Scene> active_;

    struct Batch {
        const PassRunner* runner;
        std::vector<Component*> list;
    };
    // Deques: a pass holds references to batches while new classes may join.
    std::deque<Batch> updateBatches_;
    std::deque<Batch> lateUpdateBatches_;
    std::vector<Component*> guiList_;
    std::vector<Component*> startPending_;
    std::vector<Object*> destroyQueue_;
    bool shuttingDown_ = false;
    std::unordered_map<const ComponentType*, LiveList> liveLists_;
    uint64_t hierarchyVersion_ = 0;
    uint64_t id_;
};

}  // namespace lip

// In a component class's source file: the world keeps a registry of the class's live components (World::ForEachLive).
#define LIP_TRACK_LIVE(Class)                                   \
    [[maybe_unused]] static const bool lip_tracked_##Class = \
        (::lip::World::TrackLive(Class::StaticType()), true)
