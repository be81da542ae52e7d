/*
 * Keeps the scenes' objects and drives the life of their components from creation to freeing.
 * Creation, copying, re-parenting and activity changes all end in SyncSubtree, which compares each
 * component's state with what it should be and runs Awake, OnEnable or OnDisable to match.
 * Components that go live queue for RunStart, and a started one then takes part in the update
 * passes until it is disabled or marked for destruction. Destruction takes two steps:
 * MarkForDestroy or Destroy flags and queues, then FlushDestroyQueue runs the last callbacks,
 * removes the remaining pointers and frees the memory. Callbacks may call back into the world at
 * many of these points, so flags are set before a callback runs and read again after it.
 */
#include "platform/core/World.h"

#include <algorithm>
#include <unordered_set>

#include "platform/core/ComponentType.h"
#include "platform/core/InvokeScheduler.h"
#include "platform/core/Log.h"
#include "platform/core/Routine.h"

namespace lip {

// The pointers are a snapshot and stay owned by the scene, so they are good only until the next
// flush frees an object.
std::vector<GameObject*> Scene::AllObjects() const {
    std::vector<GameObject*> out;
    out.reserve(objects_.size());
    for (auto& o : objects_) out.push_back(o.get());
    return out;
}

World::World(RoutineScheduler& routines, InvokeScheduler& invokes)
    : routines_(routines), invokes_(invokes), active_(std::make_unique<Scene>()) {
    // Ids count up from 1 within the process, so an ordering kept for one world is not mistaken
    // for that of a later one.
    static uint64_t nextId = 1;
    id_ = nextId++;
    persistent_.name = "KeepAcrossScenes";
    templates_.name = "Templates";
}

// Runs while the members still exist, since the callbacks use them. After an explicit Shutdown
// this second call returns at once.
World::~World() { Shutdown(); }

// Only sets the flag. SetLive reads it at the moment a component goes live, so components that are
// live already are not added afterwards.
void World::TrackLive(const ComponentType& type) { type.trackedLive = true; }

// Null until a component of the type first changes its live state, as SetLive creates the list
// then. Map elements keep their address when other types are added, so a running pass may hold the
// pointer.
World::LiveList* World::FindLive(const ComponentType& type) {
    auto it = liveLists_.find(&type);
    return it == liveLists_.end() ? nullptr : &it->second;
}
const World::LiveList* World::FindLive(const ComponentType& type) const {
    auto it = liveLists_.find(&type);
    return it == liveLists_.end() ? nullptr : &it->second;
}

// Changes the flag and the registries but runs no callback; callers run OnEnable or OnDisable
// afterwards. The walk up the base types enters the component in the list of each tracked ancestor
// too.
void World::SetLive(Component* c, bool live) {
    c->live_ = live;
    Refresh(c);
    for (const ComponentType* t = &c->Type(); t; t = t->base) {
        if (!t->trackedLive) continue;
        LiveList& list = liveLists_[t];
        ++list.version;
        if (live) {
            // The slot is the current size, taken before the push. If the component is listed
            // already, emplace fails and nothing is pushed, so it can't appear twice.
            if (list.at.emplace(c, list.items.size()).second) list.items.push_back(c);
        } else if (auto it = list.at.find(c); it != list.at.end()) {
            // The slot is emptied, not erased, so the indexes held in the map and by a running
            // pass stay right.
            list.items[it->second] = nullptr;
            list.at.erase(it);
            ++list.holes;
            // While a pass walks the list, closing holes would shift entries under its index.
            // ForEachLive compacts when the last pass ends.
            if (list.passes == 0) Compact(list);
        }
    }
}

// Closes the holes in order once they are a quarter of the list, so removal stays cheap and the order is kept.
void World::Compact(LiveList& list) {
    // With 10 slots, 2 holes give 8 < 10 and the list stays as it is; 3 holes give 12 and it is
    // packed down to 7.
    if (list.holes == 0 || list.holes * 4 < list.items.size()) return;
    size_t w = 0;
    // The write index never passes the read position, so packing in place is possible. From A,
    // null, B, the entry B moves to slot 1 and its map index is updated along with it.
    for (Component* c : list.items)
        if (c) list.at[c] = w, list.items[w++] = c;
    list.items.resize(w);
    list.holes = 0;
}

void World::Shutdown() {
    if (shuttingDown_) return;
    // Shutdown delivers OnDisable and OnDestroy like any destruction, so singletons clear their instance.
    // Callbacks may create objects meanwhile; keep going a bounded number of rounds.
    shuttingDown_ = true;
    // Both scenes are emptied in the same round, because callbacks in one may create objects in
    // the other. After 16 rounds whatever is left goes to ReleaseComponentLists below.
    for (int round = 0; round < 16 && (!active_->objects_.empty() || !persistent_.objects_.empty()); ++round) {
        for (Scene* s : {active_.get(), &persistent_})
            for (auto& o : s->objects_) MarkForDestroy(o.get());
        FlushDestroyQueue();
    }
    // Templates go last, so callbacks in the rounds above can still copy from them. Their
    // components are not woken while they stay in this scene, so they get no OnDestroy.
    for (auto& o : templates_.objects_) MarkForDestroy(o.get());
    FlushDestroyQueue();
    // With shuttingDown_ set, this also covers leftovers in the persistent scene.
    ReleaseComponentLists();
}

// Copes with a null component or one without an object by writing "?" in their place, so reporting
// an error does not raise another.
void ReportCallbackError(Component* c, const char* hook, const char* what) {
    std::string where = c && c->gameObject() ? c->gameObject()->Path() : std::string("?");
    Log::Error(std::string("exception in ") + (c ? c->Type().name : std::string("?")) + "." + hook + " on \"" +
               where + "\": " + what);
}

// The scene owns the object through objects_, and the result is a plain pointer. While
// constructing_ is set, UpdateHierarchyFlags keeps the object inactive, so no Awake runs before
// FinishConstruction.
GameObject* World::CreateUnderConstruction(std::string name, Transform* parent, Scene* scene) {
    auto owned = std::unique_ptr<GameObject>(new GameObject());
    GameObject* go = owned.get();
    go->name = std::move(name);
    go->world_ = this;
    go->constructing_ = true;
    // A parent decides the scene, even if another one is passed in; with neither, the active scene
    // is used.
    Scene* target = parent ? parent->gameObject()->scene_ : (scene ? scene : active_.get());
    go->scene_ = target;
    auto t = std::make_unique<Transform>();
    go->transform_ = t.get();
    t->gameObject_ = go;
    // The component list owns the transform, in first place, and transform_ only points at it.
    go->components_.push_back(std::move(t));
    target->objects_.push_back(std::move(owned));
    // An object is either in its parent's children or in its scene's roots, not in both.
    if (parent) {
        go->transform_->parent_ = parent;
        parent->children_.push_back(go->transform_);
    } else {
        target->roots_.push_back(go);
    }
    return go;
}

// Works in full passes over the tree: clear the construction flag, let each component settle its
// loaded fields, work out the activity flags, then run callbacks. An Awake can therefore look at
// any object of the tree and find its fields loaded.
void World::FinishConstruction(GameObject* root) {
    std::function<void(GameObject*)> clear = [&](GameObject* go) {
        go->constructing_ = false;
        for (Transform* t : go->transform_->children_) clear(t->gameObject());
    };
    clear(root);
    std::function<void(GameObject*)> settle = [&](GameObject* go) {
        // Indexes, not iterators, so the loop holds up if OnFieldsLoaded adds components to the
        // object.
        for (size_t i = 0; i < go->components_.size(); ++i) go->components_[i]->OnFieldsLoaded();
        for (size_t i = 0; i < go->transform_->children_.size(); ++i) settle(go->transform_->children_[i]->gameObject());
    };
    settle(root);
    Transform* p = root->transform_->parent_;
    bool parentActive = p ? p->gameObject()->activeInHierarchy_ : root->scene_ != &templates_;
    std::vector<GameObject*> changed;
    UpdateHierarchyFlags(root, parentActive, changed);
    SyncSubtree(root);
}

GameObject* World::CreateObject(std::string name, Transform* parent) {
    GameObject* go = CreateUnderConstruction(std::move(name), parent, nullptr);
    FinishConstruction(go);
    return go;
}

// Lists the component once for each phase in the runner's mask, whether it is active or not;
// whether it takes part is decided later by its flags. A null runner means it joins no pass.
void World::JoinPasses(Component* c, const PassRunner* passes) {
    c->passes_ = passes;
    if (!passes) return;
    auto join = [&](std::deque<Batch>& batches) {
        // Components with the same runner share a batch, and batches stay in the order their
        // runners first appeared. Joining with runners A, B, A gives the batches A with two
        // entries and B with one, so both A entries run before B.
        for (auto& b : batches)
            if (b.runner == passes) {
                b.list.push_back(c);
                return;
            }
        batches.push_back({passes, {c}});
    };
    if (passes->mask & kPhaseUpdate) join(updateBatches_);
    if (passes->mask & kPhaseLateUpdate) join(lateUpdateBatches_);
    if (passes->mask & kPhaseGui) guiList_.push_back(c);
}

// The owner is set before the sync, which reads it. On an active object Awake and OnEnable may run
// before this returns; on an inactive one they wait until it becomes active.
void World::AttachComponent(GameObject* go, std::unique_ptr<Component> c, const PassRunner* passes) {
    Component* raw = c.get();
    raw->gameObject_ = go;
    go->components_.push_back(std::move(c));
    ++go->componentsRevision_;
    JoinPasses(raw, passes);
    SyncComponent(raw);
}

// Brings a component's callbacks in line with its state. Called after every change; re-reads the state after each
// callback, because callbacks may change it again.
void World::SyncComponent(Component* c) {
    GameObject* go = c->gameObject_;
    // An inactive object's component is only ever switched off here. Awake is not run, so it waits
    // for the first time the object is active.
    if (!go->activeInHierarchy_) {
        if (c->live_) {
            SetLive(c, false);
            Call(c, "OnDisable", [&] { c->OnDisable(); });
        }
        return;
    }
    if (!c->awoken_) {
        // Set before the call, so a nested sync from inside Awake does not run it again, and an
        // Awake that throws is not retried.
        c->awoken_ = true;
        Call(c, "Awake", [&] { c->Awake(); });
    }
    // Worked out after Awake, which may have disabled or destroyed the component or switched off
    // its object.
    bool want = go->activeInHierarchy_ && c->enabled_ && !c->destroyPending_;
    if (want && !c->live_) {
        // The state changes before the callback, so a sync started from within OnEnable sees the
        // component as live and doesn't enable it twice.
        SetLive(c, true);
        Call(c, "OnEnable", [&] { c->OnEnable(); });
        // Switching off and on again before the first Start queues the component twice; RunStart
        // skips the second entry.
        if (!c->started_) startPending_.push_back(c);
    } else if (!want && c->live_) {
        SetLive(c, false);
        Call(c, "OnDisable", [&] { c->OnDisable(); });
    }
}

void World::SyncSubtree(GameObject* go) {
    // Snapshots: callbacks may add components or re-parent children.
    std::vector<Handle> comps;
    for (auto& c : go->components_) comps.push_back(c->GetHandle());
    // A handle to something freed meanwhile resolves to null, where a kept pointer would dangle.
    // The owner check drops components that no longer belong to this object.
    for (Handle h : comps)
        if (auto* c = static_cast<Component*>(ObjectRegistry::Resolve(h)); c && c->gameObject_ == go) SyncComponent(c);
    std::vector<Handle> kids;
    for (Transform* t : go->transform_->children_) kids.push_back(t->gameObject()->GetHandle());
    // A parent's components are synced before those of its children. A child moved elsewhere by a
    // callback is skipped, since OnParentChanged has already synced it.
    for (Handle h : kids)
        if (auto* k = static_cast<GameObject*>(ObjectRegistry::Resolve(h));
            k && k->transform_->parent_ == go->transform_)
            SyncSubtree(k);
}

// Sets the flags of the whole subtree without running callbacks, so the callbacks that follow see
// a consistent tree. Under an active parent, a switched-off object turns its children inactive
// even if their own activeSelf_ is true. Only objects whose flag flipped go into changed.
void World::UpdateHierarchyFlags(GameObject* go, bool parentActive, std::vector<GameObject*>& changed) {
    bool now = parentActive && go->activeSelf_ && !go->constructing_ && go->scene_ != &templates_;
    if (now != go->activeInHierarchy_) {
        go->activeInHierarchy_ = now;
        changed.push_back(go);
    }
    for (Transform* t : go->transform_->children_) UpdateHierarchyFlags(t->gameObject(), now, changed);
}

void World::OnActiveChanged(GameObject* go) {
    Transform* p = go->transform_->parent_;
    bool parentActive = p ? p->gameObject()->activeInHierarchy_ : go->scene_ != &templates_;
    std::vector<GameObject*> changed;
    UpdateHierarchyFlags(go, parentActive, changed);
    // Routines stop when their object goes inactive, and do so before OnDisable runs. Disabling
    // just the component doesn't come through here, and invokes are left alone.
    if (routines_.Count() > 0)
        for (GameObject* g : changed)
            if (!g->activeInHierarchy_)
                for (auto& c : g->components_) routines_.StopAll(c.get());
    SyncSubtree(go);
}

// Expects parent_ to hold the new parent already; oldParent only tells whether the object was a
// root.
void World::OnParentChanged(GameObject* go, Transform* oldParent) {
    ++hierarchyVersion_;
    Transform* p = go->transform_->parent_;
    // Must come before MoveToScene, because RemoveRoot looks in the scene the object still names.
    if (!oldParent) RemoveRoot(go);
    if (!p) go->scene_->roots_.push_back(go);
    Scene* target = p ? p->gameObject()->scene_ : go->scene_;
    if (target != go->scene_) MoveToScene(go, target);
    OnActiveChanged(go);
}

void World::RemoveRoot(GameObject* go) {
    auto& r = go->scene_->roots_;
    r.erase(std::remove(r.begin(), r.end(), go), r.end());
}

// Hands ownership over without moving the object in memory, so pointers to it stay good. It goes
// to the end of the new scene's list. The root lists are not touched; callers keep them right.
void World::MoveToScene(GameObject* go, Scene* scene) {
    Scene* from = go->scene_;
    if (from != scene) {
        auto it = std::find_if(from->objects_.begin(), from->objects_.end(), [&](auto& o) { return o.get() == go; });
        if (it != from->objects_.end()) {
            scene->objects_.push_back(std::move(*it));
            from->objects_.erase(it);
        }
        go->scene_ = scene;
    }
    for (Transform* t : go->transform_->children_) MoveToScene(t->gameObject(), scene);
}

void World::KeepAcrossScenes(GameObject* obj) {
    if (!obj) return;
    GameObject* root = obj->transform_->root()->gameObject();
    if (root != obj) Log::Warning("KeepAcrossScenes: \"" + obj->Path() + "\" is not a root; keeping its root");
    // Templates are left where they are, as moving one out would let it become active.
    if (root->scene_ == &persistent_ || root->scene_ == &templates_) return;
    // Taken out of the old root list while scene_ still names the old scene, then entered in the
    // new one after the move.
    RemoveRoot(root);
    MoveToScene(root, &persistent_);
    persistent_.roots_.push_back(root);
    root->keepAcrossScenes_ = true;
}

// Refresh takes the components out of the running passes at once, but callbacks and freeing wait
// for the flush. The early return keeps an object from being queued twice.
void World::MarkForDestroy(GameObject* go) {
    if (go->destroyPending_) return;
    go->destroyPending_ = true;
    ++go->componentsRevision_;
    for (auto& c : go->components_) {
        c->destroyPending_ = true;
        Refresh(c.get());
    }
    destroyQueue_.push_back(go);
    for (Transform* t : go->transform_->children_) MarkForDestroy(t->gameObject());
}

void World::Destroy(Object* obj) {
    if (!obj || obj->destroyPending_) return;
    if (auto* go = dynamic_cast<GameObject*>(obj)) {
        MarkForDestroy(go);
        return;
    }
    auto* c = dynamic_cast<Component*>(obj);
    if (!c) return;
    // The hierarchy code follows transform_ without a null check, so an object must keep its
    // transform as long as it lives.
    if (dynamic_cast<Transform*>(c)) {
        Log::Error("a Transform cannot be destroyed on its own; destroy \"" + c->gameObject()->Path() + "\" instead");
        return;
    }
    c->destroyPending_ = true;
    ++c->gameObject_->componentsRevision_;
    Refresh(c);
    destroyQueue_.push_back(c);
}

// Each round handles what was queued before it: stop scheduled work, run OnDisable, run OnDestroy,
// remove pointers, free. Anything the callbacks destroy forms the next round.
void World::FlushDestroyQueue() {
    for (int round = 0; !destroyQueue_.empty(); ++round) {
        if (round == 64) {
            Log::Error("destroy queue still growing after 64 rounds; the rest waits for the next frame");
            return;
        }
        std::vector<Object*> batch;
        // Leaves an empty queue, so Destroy calls from callbacks don't change the batch being
        // walked.
        batch.swap(destroyQueue_);
        // Children that joined a dying parent after Destroy go with it.
        for (size_t i = 0; i < batch.size(); ++i)
            if (auto* go = dynamic_cast<GameObject*>(batch[i]))
                for (Transform* t : go->transform_->children_)
                    if (!t->gameObject()->destroyPending_) {
                        MarkForDestroy(t->gameObject());
                        // MarkForDestroy queued the child with its subtree; moving them into this
                        // batch lets the growing loop above check their children as well.
                        for (Object* o : destroyQueue_) batch.push_back(o);
                        destroyQueue_.clear();
                    }
        std::vector<Component*> dying;
        std::vector<GameObject*> dyingObjects;
        for (Object* o : batch) {
            if (auto* go = dynamic_cast<GameObject*>(o)) {
                dyingObjects.push_back(go);
                // A component destroyed by itself and then again with its object is listed twice
                // here. The live_ and onDestroyCalled_ flags keep its callbacks to one each.
                for (auto& c : go->components_) dying.push_back(c.get());
            } else {
                dying.push_back(static_cast<Component*>(o));
            }
        }
        std::unordered_set<uint64_t> dyingIds;
        for (Component* c : dying) dyingIds.insert(c->GetInstanceID());
        routines_.StopAllOwnedBy(dyingIds);
        invokes_.CancelAllOwnedBy(dyingIds);
        // Every dying component gets OnDisable before the first OnDestroy, so no OnDestroy meets a
        // neighbour that is still live.
        for (Component* c : dying) {
            if (c->live_) {
                SetLive(c, false);
                Call(c, "OnDisable", [&] { c->OnDisable(); });
            }
        }
        // A component that never woke gets no OnDestroy, so the callback can count on Awake having
        // been called.
        for (Component* c : dying)
            if (c->awoken_ && !c->onDestroyCalled_) {
                c->onDestroyCalled_ = true;
                Call(c, "OnDestroy", [&] { c->OnDestroy(); });
            }
        // Callbacks may have re-queued or started things on the dying; stop them again before freeing.
        routines_.StopAllOwnedBy(dyingIds);
        invokes_.CancelAllOwnedBy(dyingIds);
        // A live object parked under a dying one during the callbacks is taken out (and dies next round),
        // so nothing is left pointing at a freed parent.
        {
            std::unordered_set<const GameObject*> dyingSet(dyingObjects.begin(), dyingObjects.end());
            for (GameObject* go : dyingObjects) {
                // A copy, because SetParent removes the child from the list being walked.
                auto kids = go->transform_->children_;
                for (Transform* t : kids)
                    if (!dyingSet.count(t->gameObject())) {
                        t->SetParent(nullptr, true);
                        MarkForDestroy(t->gameObject());
                    }
            }
        }
        // The pass lists hold plain pointers, so they must be pruned before the memory goes.
        std::unordered_set<const Object*> gone(dying.begin(), dying.end());
        auto prune = [&](std::vector<Component*>& v) {
            v.erase(std::remove_if(v.begin(), v.end(), [&](Component* c) { return gone.count(c) != 0; }), v.end());
        };
        for (auto& b : updateBatches_) prune(b.list);
        for (auto& b : lateUpdateBatches_) prune(b.list);
        prune(guiList_);
        prune(startPending_);
        destroyQueue_.erase(std::remove_if(destroyQueue_.begin(), destroyQueue_.end(),
                                           [&](Object* o) { return gone.count(o) != 0; }),
                            destroyQueue_.end());
        // Lone components.
        for (Object* o : batch)
            if (auto* c = dynamic_cast<Component*>(o)) {
                // The owner still exists even if it dies in the same batch, because objects are
                // freed further down.
                GameObject* owner = c->gameObject_;  // the erase frees c
                auto& list = owner->components_;
                list.erase(std::remove_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; }), list.end());
                ++owner->componentsRevision_;
            }
        // Objects: unlink from the hierarchy, then free.
        std::unordered_set<const GameObject*> goneObjects(dyingObjects.begin(), dyingObjects.end());
        for (GameObject* go : dyingObjects) {
            Transform* p = go->transform_->parent_;
            // Only a surviving parent needs its list corrected; a dying one is freed along with
            // it.
            if (p && !goneObjects.count(p->gameObject())) {
                auto& v = p->children_;
                v.erase(std::remove(v.begin(), v.end(), go->transform_), v.end());
            }
        }
        for (Scene* s : {active_.get(), &persistent_, &templates_}) {
            auto& roots = s->roots_;
            roots.erase(std::remove_if(roots.begin(), roots.end(), [&](GameObject* g) { return goneObjects.count(g) != 0; }),
                        roots.end());
            // Erasing the owning pointers frees the objects with their components, so this comes
            // after everything that reads them.
            auto& objs = s->objects_;
            objs.erase(std::remove_if(objs.begin(), objs.end(), [&](auto& o) { return goneObjects.count(o.get()) != 0; }),
                       objs.end());
        }
    }
}

// Last resort before a scene's objects are freed without ceremony: forget their pass entries.
void World::ReleaseComponentLists() {
    std::unordered_set<const Component*> dead;
    // Persistent objects outlive a scene change, so they count as dead only during shutdown.
    for (Scene* s : {active_.get(), &persistent_})
        if (s == active_.get() || shuttingDown_)
            for (auto& o : s->objects_)
                for (auto& c : o->components_) dead.insert(c.get());
    auto prune = [&](std::vector<Component*>& v) {
        v.erase(std::remove_if(v.begin(), v.end(), [&](Component* c) { return dead.count(c) != 0; }), v.end());
    };
    for (auto& b : updateBatches_) prune(b.list);
    for (auto& b : lateUpdateBatches_) prune(b.list);
    prune(guiList_);
    prune(startPending_);
    std::unordered_set<uint64_t> ids;
    for (auto* c : dead) ids.insert(c->GetInstanceID());
    routines_.StopAllOwnedBy(ids);
    invokes_.CancelAllOwnedBy(ids);
    destroyQueue_.clear();
}

void World::RunStart() {
    std::vector<Component*> batch;
    // Components that a Start callback enables land in the fresh queue and wait for the next
    // RunStart.
    batch.swap(startPending_);
    for (size_t i = 0; i < batch.size(); ++i) {
        Component* c = batch[i];
        if (c->started_ || c->destroyPending_) continue;
        if (!c->live_) continue;  // re-queued when it is enabled again
        // Set before the call, so a Start that throws isn't repeated. Refresh then lets the
        // component into the update passes that follow.
        c->started_ = true;
        Refresh(c);
        Call(c, "Start", [&] { c->Start(); });
    }
}

// The number of batches is fixed up front and each list's length when its batch begins. A
// component of a new class waits for the next frame, while one added to a later batch still runs
// in this one.
void World::RunUpdate() {
    const size_t batches = updateBatches_.size();
    for (size_t b = 0; b < batches; ++b) {
        Batch& batch = updateBatches_[b];
        batch.runner->update(batch.list, batch.list.size());
    }
}

void World::RunLateUpdate() {
    const size_t batches = lateUpdateBatches_.size();
    for (size_t b = 0; b < batches; ++b) {
        Batch& batch = lateUpdateBatches_[b];
        batch.runner->lateUpdate(batch.list, batch.list.size());
    }
}

// Tests live_ directly and not inPasses_, so OnGUI can reach a component before its Start.
// Indexing into a fixed count allows the list to grow during the calls.
void World::RunGui() {
    const size_t n = guiList_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = guiList_[i];
        if (!c->live_ || c->destroyPending_) continue;
        Call(c, "OnGUI", [&] { c->OnGUI(); });
    }
}

void World::BroadcastApplicationPause(bool paused) {
    std::vector<Handle> all;
    ForEachObject([&](GameObject* go) {
        for (auto& c : go->components_) all.push_back(c->GetHandle());
    });
    // The state is tested just before each call, so a component that an earlier callback disabled
    // or destroyed is passed over.
    for (Handle h : all)
        if (auto* c = static_cast<Component*>(ObjectRegistry::Resolve(h)); c && c->live_ && !c->destroyPending_)
            Call(c, "OnApplicationPause", [&] { c->OnApplicationPause(paused); });
}

void World::BroadcastApplicationFocus(bool focused) {
    std::vector<Handle> all;
    ForEachObject([&](GameObject* go) {
        for (auto& c : go->components_) all.push_back(c->GetHandle());
    });
    // Delivered like the pause message: handles first, then a fresh check of each component.
    for (Handle h : all)
        if (auto* c = static_cast<Component*>(ObjectRegistry::Resolve(h)); c && c->live_ && !c->destroyPending_)
            Call(c, "OnApplicationFocus", [&] { c->OnApplicationFocus(focused); });
}

void World::ForEachObject(const std::function<void(GameObject*)>& fn) const {
    // Walks in hierarchy order so results are stable: roots in order, children depth first.
    std::function<void(GameObject*)> walk = [&](GameObject* go) {
        // Children were marked together with the object, so the whole subtree is left out.
        if (go->destroyPending_) return;
        fn(go);
        // The copy lets fn re-parent or add children without upsetting the loop.
        auto kids = go->transform_->children_;
        for (Transform* t : kids) walk(t->gameObject());
    };
    for (const Scene* s : {static_cast<const Scene*>(active_.get()), static_cast<const Scene*>(&persistent_)}) {
        auto roots = s->roots_;
        for (GameObject* r : roots) walk(r);
    }
}

GameObject* World::Find(std::string_view nameOrPath) const {
    size_t slash = nameOrPath.find('/');
    GameObject* found = nullptr;
    if (slash == std::string_view::npos) {
        ForEachActiveObject([&](GameObject* go) {
            // The walk can't stop early, so this test keeps the first match in hierarchy order.
            if (!found && go->name == nameOrPath) found = go;
        });
        return found;
    }
    // For "Canvas/Panel/Title" the root must be named "Canvas", and its transform is asked for
    // "Panel/Title". If several roots share the name, they are tried in turn until one yields an
    // active object.
    std::string_view rootName = nameOrPath.substr(0, slash);
    for (const Scene* s : {static_cast<const Scene*>(active_.get()), static_cast<const Scene*>(&persistent_)})
        for (GameObject* r : s->roots_)
            if (r->name == rootName && !r->destroyPending_)
                if (Transform* t = r->transform_->Find(nameOrPath.substr(slash + 1));
                    t && t->gameObject()->activeInHierarchy_)
                    return t->gameObject();
    return nullptr;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    ForEachObject([&](GameObject* go) {
        if (go->activeInHierarchy_ && go->tag == tag) out.push_back(go);
    });
    return out;
}

// Copies the structure but not the component fields, which may refer to objects not copied yet. It
// records old and new components in pairs, and old ids with their new objects in remap, for
// InstantiateImpl to finish the job.
GameObject* World::CopyTree(const GameObject* src, Transform* parent, Scene* scene,
                            std::vector<std::pair<const Component*, Component*>>& pairs,
                            std::vector<std::pair<uint64_t, Object*>>& remap) {
    GameObject* go = CreateUnderConstruction(src->name, parent, scene);
    go->tag = src->tag;
    go->layer_ = src->layer_;
    go->activeSelf_ = src->activeSelf_;
    Transform* t = go->transform_;
    t->localPosition_ = src->transform_->localPosition_;
    t->localRotation_ = src->transform_->localRotation_;
    t->localScale_ = src->transform_->localScale_;
    remap.push_back({src->GetInstanceID(), go});
    remap.push_back({src->transform_->GetInstanceID(), t});
    for (auto& c : src->components_) {
        // CreateUnderConstruction has already made the copy's transform.
        if (c.get() == src->transform_) continue;
        const ComponentType& type = c->Type();
        if (!type.create) {
            Log::Warning("copy of \"" + src->Path() + "\": component " + type.name +
                         " has no registered type and is left out");
            continue;
        }
        auto copy = type.create();
        Component* raw = copy.get();
        raw->gameObject_ = go;
        // Written straight to the field, so no callback runs while the tree is incomplete.
        raw->enabled_ = c->enabled_;
        go->components_.push_back(std::move(copy));
        ++go->componentsRevision_;
        JoinPasses(raw, type.passes);
        pairs.push_back({c.get(), raw});
        remap.push_back({c->GetInstanceID(), raw});
    }
    for (Transform* child : src->transform_->children_)
        if (!child->gameObject()->destroyPending_) CopyTree(child->gameObject(), t, scene, pairs, remap);
    return go;
}

GameObject* World::Instantiate(const GameObject* original, Transform* parent) {
    return InstantiateImpl(original, parent, nullptr, nullptr);
}

GameObject* World::Instantiate(const GameObject* original, Vector3 position, Quaternion rotation, Transform* parent) {
    return InstantiateImpl(original, parent, &position, &rotation);
}

// Builds the whole tree first, then fills in fields, then wakes it. A null original is logged and
// gives null.
GameObject* World::InstantiateImpl(const GameObject* original, Transform* parent, const Vector3* position,
                                   const Quaternion* rotation) {
    if (!original) {
        Log::Error("Instantiate: the original is null");
        return nullptr;
    }
    std::vector<std::pair<const Component*, Component*>> pairs;
    std::vector<std::pair<uint64_t, Object*>> remap;
    Scene* scene = parent ? parent->gameObject()->scene_ : active_.get();
    GameObject* root = CopyTree(original, parent, scene, pairs, remap);
    if (!parent) {
        // Without a parent the copy takes the original's world pose.
        root->transform_->localPosition_ = original->transform_->position();
        root->transform_->localRotation_ = original->transform_->rotation();
        root->transform_->localScale_ = original->transform_->lossyScale();
    }
    // The pose was written straight into the fields, so the transform is marked dirty by hand,
    // starting from a cleared flag.
    root->transform_->dirty_ = false;
    root->transform_->MarkDirty();
    // Applied after the copied pose, so a given position or rotation replaces the original's.
    if (position) root->transform_->SetPosition(*position);
    if (rotation) root->transform_->SetRotation(*rotation);
    root->name = original->name + "(Clone)";
    // Fields are copied through the type descriptions; references into the original tree are remapped.
    LoadContext ctx;
    ctx.file = "copy of " + original->Path();
    // If object 10 was copied, a reference to 10 gives its copy; an id outside the original tree,
    // say 99, resolves to the existing object, which both trees then share.
    ctx.resolveId = [&remap](uint64_t id) -> Object* {
        for (auto& [from, to] : remap)
            if (from == id) return to;
        return ObjectRegistry::Resolve(Handle::FromId(id));
    };
    SaveContext save{SaveContext::Mode::Copy};
    for (auto& pair : pairs) {
        const Component* from = pair.first;
        Component* to = pair.second;
        ctx.objectPath = to->gameObject()->Path();
        ctx.component = from->Type().name;
        from->Type().ForEachField([&](const FieldEntry& f) {
            ctx.field = f.name;
            // Each value goes through Json, where references are ids, so that Load can turn them
            // into objects through resolveId.
            Json v = f.Save(from, save);
            f.Load(to, v, ctx);
        });
    }
    // A field that fails to load is logged and the copy carries on.
    for (auto& e : ctx.errors) Log::Error(e);
    // Comes last, so Awake sees the copied fields and the final name and pose.
    FinishConstruction(root);
    return root;
}

// Runs destruction at once, including anything else already queued. Persistent objects that aren't
// queued stay as they are.
Scene& World::ReplaceActiveScene(std::string name) {
    // OnDestroy may create objects in the dying scene; keep going until it is empty.
    for (int round = 0; !active_->objects_.empty() && round < 16; ++round) {
        for (auto& o : active_->objects_) MarkForDestroy(o.get());
        FlushDestroyQueue();
    }
    if (!active_->objects_.empty()) {
        Log::Error("scene \"" + active_->name + "\" kept creating objects while it was unloaded; moving on");
        // The leftovers are freed without callbacks when active_ is replaced, so their list
        // entries and scheduled work must go first.
        ReleaseComponentLists();
    }
    // Frees the old scene, so references taken from activeScene() before this call no longer hold.
    active_ = std::make_unique<Scene>();
    active_->name = std::move(name);
    return *active_;
}

}  // namespace lip
