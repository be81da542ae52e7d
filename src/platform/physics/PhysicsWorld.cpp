/*
 * Runs the collision world: it moves bodies, keeps a Bullet object in line with each registered
 * collider, turns touching pairs into enter, stay and exit callbacks, and casts rays. A step
 * integrates velocities, syncs transforms, lets Bullet detect, gathers a sorted list of pairs, and
 * compares it with the previous step's to make events, which are dispatched last. Callbacks may
 * remove colliders, so pairs hold handles and serials that are checked again before each call. The
 * world exists only while something is registered, and removing the last collider or body outside
 * a step destroys it.
 */
#include "platform/physics/PhysicsWorld.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

namespace lip {

namespace {

btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
Vector3 FromBt(const btVector3& v) { return {float(v.x()), float(v.y()), float(v.z())}; }

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(Quaternion q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }

// The tolerance is 1e-6 for sizes up to 1 and grows with larger ones: at scale 100 a difference of
// about 1e-4 still counts as the same, so rounding in the transform chain does not cause a
// rebuild.
bool SameScale(Vector3 a, Vector3 b) {
    for (int i = 0; i < 3; ++i)
        if (std::fabs(a[i] - b[i]) > 1e-6f * std::max(1.0f, std::fabs(a[i]))) return false;
    return true;
}

// Shapes this close or deeper count as touching. Bullet also keeps points that are slightly apart (within its
// contact breaking threshold); those are not contact.
constexpr btScalar kTouchDistance = 0;

// Puts the first serial in the high half, so sorting by key orders by first serial, then by
// second. Serials 3 and 7 give 0x0000000300000007.
uint64_t PairKey(uint32_t a, uint32_t b) { return (uint64_t(a) << 32) | b; }

// Null when the handle no longer resolves, or when the collider or its object is being destroyed
// or is inactive.
Collider* Live(Handle h) {
    auto* c = static_cast<Collider*>(ObjectRegistry::Resolve(h));
    if (!c || c->IsDestroyPending()) return nullptr;
    GameObject* go = c->gameObject();
    if (!go || go->IsDestroyPending() || !go->activeInHierarchy()) return nullptr;
    return c;
}

Vector3 BodyVelocity(const Collider* c) {
    Rigidbody* rb = c->attachedRigidbody();
    return rb ? rb->velocity : Vector3{};
}

// One registered collider; Bullet's user pointer on its object leads back here.
struct Entry {
    Collider* collider = nullptr;
    Handle handle;
    // A new number for each registration, so a collider that leaves and comes back is told apart
    // from its earlier stay.
    uint32_t serial = 0;
    std::unique_ptr<btCollisionShape> shape;
    // Embedded here and known to Bullet by address, so an Entry must not move in memory while it
    // is registered.
    btCollisionObject object;
    // An entry can stay registered with this false, for instance while its shape is refused or its
    // transform is not finite.
    bool inBullet = false;
    bool isStatic = false;  // as added to Bullet
    bool synced = false;
    Matrix4x4 lastMatrix;
    Vector3 scale;  // the absolute world scale the shape was built for
    Vector3 origin;
    Quaternion rotation;
};
// Trigger pairs of two boxes only ask whether they touch, so the world answers them with a separating-axis test
// instead of building a contact manifold for each: a run's carried lipsticks are trigger boxes that all overlap one
// another, thousands of pairs a step at a level's end. The test is the box-box detector's own (the same axes, the
// same tolerance on the edge axes, touching when no axis separates), without the contact points it goes on to make.
bool BoxTriggerPair(const btCollisionObject* a, const btCollisionObject* b) {
    // Must come first: BoxesTouch casts both shapes to boxes on the strength of this check.
    if (a->getCollisionShape()->getShapeType() != BOX_SHAPE_PROXYTYPE ||
        b->getCollisionShape()->getShapeType() != BOX_SHAPE_PROXYTYPE)
        return false;
    auto* ea = static_cast<const Entry*>(a->getUserPointer());
    auto* eb = static_cast<const Entry*>(b->getUserPointer());
    if (!ea || !eb || !ea->collider || !eb->collider) return false;
    return ea->collider->isTrigger() || eb->collider->isTrigger();
}

// Separating-axis test over 15 axes: three face axes of each box and the nine cross products of
// their edges. The boxes are apart as soon as the centre offset along one axis exceeds the two
// reaches added together. Two aligned boxes with half extents of 1 and centres 2 apart compare 2 >
// 2, which is false, so they touch.
bool BoxesTouch(const btCollisionObject& a, const btCollisionObject& b) {
    const btVector3 ha = static_cast<const btBoxShape*>(a.getCollisionShape())->getHalfExtentsWithMargin();
    const btVector3 hb = static_cast<const btBoxShape*>(b.getCollisionShape())->getHalfExtentsWithMargin();
    const btMatrix3x3& ba = a.getWorldTransform().getBasis();
    const btMatrix3x3& bb = b.getWorldTransform().getBasis();
    const btVector3 d = b.getWorldTransform().getOrigin() - a.getWorldTransform().getOrigin();
    btScalar r[3][3], q[3][3], t[3];  // b's axes in a's frame, their sizes, and the centre offset in a's frame
    for (int i = 0; i < 3; ++i) {
        t[i] = ba.getColumn(i).dot(d);
        for (int j = 0; j < 3; ++j) {
            r[i][j] = ba.getColumn(i).dot(bb.getColumn(j));
            q[i][j] = std::fabs(r[i][j]);
        }
    }
    for (int i = 0; i < 3; ++i)
        if (std::fabs(t[i]) > ha[i] + hb[0] * q[i][0] + hb[1] * q[i][1] + hb[2] * q[i][2]) return false;
    for (int j = 0; j < 3; ++j) {
        // Column j of r is b's axis j in a's frame, so this is the centre offset measured along
        // that axis.
        const btScalar tb = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (std::fabs(tb) > ha[0] * q[0][j] + ha[1] * q[1][j] + ha[2] * q[2][j] + hb[j]) return false;
    }
    // Nearly parallel edges give a cross axis of almost no length; the tolerance keeps them from separating.
    for (auto& row : q)
        for (btScalar& v : row) v += btScalar(1e-5);
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            // The axis is a's edge i crossed with b's edge j. In a's frame it has no component
            // along i, so only the other two parts of t count. The axis is not normalized; its
            // length scales both sides of the comparison alike.
            const btScalar dist = t[i2] * r[i1][j] - t[i1] * r[i2][j];
            const btScalar reach = ha[i1] * q[i2][j] + ha[i2] * q[i1][j] + hb[j1] * q[i][j2] + hb[j2] * q[i][j1];
            if (std::fabs(dist) > reach) return false;
        }
    }
    return true;
}

struct Dispatcher final : btCollisionDispatcher {
    using btCollisionDispatcher::btCollisionDispatcher;
    std::vector<std::pair<const Entry*, const Entry*>> boxTriggerTouches;  // this step's, from the test above

    // Bullet calls this during detection for each pair whose broadphase boxes overlap. Trigger
    // pairs of two boxes end here as a yes or no; the rest go on to Bullet's own contact
    // generation.
    static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
        auto* a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        auto* b = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        if (!BoxTriggerPair(a, b)) return defaultNearCallback(pair, dispatcher, info);
        // The default callback asks needsCollision itself, so the shortcut has to ask as well. The
        // downcast holds because Impl installs this callback on its own Dispatcher.
        if (dispatcher.needsCollision(a, b) && BoxesTouch(*a, *b))
            static_cast<Dispatcher&>(dispatcher).boxTriggerTouches.emplace_back(
                static_cast<const Entry*>(a->getUserPointer()), static_cast<const Entry*>(b->getUserPointer()));
    }
};
}  // namespace

struct PhysicsWorld::Impl {
    struct RawContact {
        Vector3 point;
        Vector3 normal;  // from b towards a
        float separation;
    };
    // Two colliders touching during one step. The trigger flag is part of the identity: when a
    // collider becomes a trigger while touching, the solid pair exits and a trigger pair enters.
    struct Pair {
        uint64_t key;
        bool trigger;
        Handle a, b;  // a has the lower serial
        uint32_t serialA, serialB;
        // A range in `contacts`, meaningful only until the next CollectPairs clears that list.
        int contactBegin = 0, contactCount = 0;
        bool operator<(const Pair& o) const { return key != o.key ? key < o.key : trigger < o.trigger; }
        bool Same(const Pair& o) const { return key == o.key && trigger == o.trigger; }
    };
    enum class EventKind { TriggerEnter, TriggerExit, CollisionEnter, CollisionStay, CollisionExit };
    // Points into `previous` or `current`, so neither list may grow, shrink or be sorted until
    // dispatching has finished.
    struct Event {
        EventKind kind;
        const Pair* pair;
    };

    btDefaultCollisionConfiguration config;
    // The world refers to the three members above it, so they must be declared first to be built
    // before it and destroyed after it.
    Dispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    std::vector<std::unique_ptr<Entry>> entries;
    std::vector<Rigidbody*> bodies;
    uint32_t nextSerial = 1;

    // Both are sorted by key and trigger flag. Between steps `previous` holds the latest finished
    // step's pairs.
    std::vector<Pair> previous, current;
    std::vector<RawContact> contacts;  // this step's, for the collision pairs in `current`
    std::vector<Event> events;

    Impl() {
        // With this off Bullet refits only the boxes of active objects, which is why Refresh puts
        // static ones to sleep.
        world.setForceUpdateAllAabbs(false);
        dispatcher.setNearCallback(&Dispatcher::NearCallback);
    }
    std::vector<RaycastHit> Cast(Vector3 origin, Vector3 dir, float maxDistance, int layerMask, bool hitTriggers,
                                 bool all, const Collider* only);
    ~Impl() {
        // The entries are declared after the world and are freed before it, so their objects have
        // to leave while both still exist.
        for (auto& e : entries)
            if (e->inBullet) world.removeCollisionObject(&e->object);
    }

    uint32_t NewSerial() {
        if (nextSerial == 0) nextSerial = 1;  // after four billion registrations; 0 stays "never"
        return nextSerial++;
    }

    void TakeOut(Entry& e) {
        if (e.inBullet) world.removeCollisionObject(&e.object);
        e.inBullet = false;
    }

    // Warns when the problem differs from the last one reported, so a lasting fault is logged once
    // rather than every step. An empty problem clears the memory, and the same fault warns again
    // if it returns later.
    void Report(Collider* c, const std::string& problem) {
        if (problem == c->lastProblem_) return;
        c->lastProblem_ = problem;
        if (!problem.empty())
            Log::Warning(c->Type().name + " on \"" + c->gameObject()->Path() + "\": " + problem +
                         "; it is left out of physics");
    }

    // Brings one entry in line with its collider. With updateAabb the broadphase box follows at once (queries);
    // in a step Bullet refits moving objects itself.
    void Refresh(Entry& e, bool updateAabb) {
        Collider* c = e.collider;
        if (Dying(c)) {
            TakeOut(e);
            return;
        }
        Transform* t = c->transform();
        const Matrix4x4& m = t->localToWorldMatrix();
        // Compared byte for byte: any difference counts as a move, at worst costing a needless
        // pose update.
        bool moved = !e.synced || std::memcmp(&m, &e.lastMatrix, sizeof(Matrix4x4)) != 0;
        // A static flag that changed also needs a rebuild, since the filter group is chosen when
        // the object is added.
        bool dirty = c->shapeDirty_ || e.isStatic != c->isStatic_;
        if (!moved && !dirty) return;
        e.lastMatrix = m;
        e.synced = true;

        Vector3 signedScale = t->lossyScale();
        Vector3 scale{std::fabs(signedScale.x), std::fabs(signedScale.y), std::fabs(signedScale.z)};
        Quaternion rot = t->rotation();
        // The centre offset keeps the sign of the scale while the shape takes its absolute size.
        // With an x scale of -2 and a centre at x = 1, the offset is -2 and the shape is scaled by
        // 2, so a mirrored object has its collider on the mirrored side.
        Vector3 origin = t->position() + rot * Vector3::Scale(signedScale, c->ShapeCenter());
        if (!Finite(origin) || !Finite(rot) || !Finite(scale)) {
            TakeOut(e);
            // Because the shape stays dirty, each later refresh comes back here until the
            // transform is finite; Report keeps that from repeating the warning.
            e.scale = {};
            c->shapeDirty_ = true;  // rebuild once the transform is usable again
            Report(c, "its transform is not finite");
            return;
        }
        e.origin = origin;
        e.rotation = rot;
        btTransform pose(btQuaternion(rot.x, rot.y, rot.z, rot.w), ToBt(origin));

        if (dirty || !SameScale(scale, e.scale)) {
            // Cleared even if no shape comes back, so a refused shape is not retried every step
            // but only after a change of scale, static flag or shape.
            c->shapeDirty_ = false;
            e.scale = scale;
            e.isStatic = c->isStatic_;
            std::string problem;
            auto shape = c->BuildShape(scale, problem);
            Report(c, problem);
            // Bullet must let go of the object before the next line frees the shape it was using.
            TakeOut(e);
            e.shape = std::move(shape);
            // Still registered, but out of Bullet; later moves at the same scale stop at the
            // inBullet check below.
            if (!e.shape) return;
            e.object.setCollisionShape(e.shape.get());
            e.object.setWorldTransform(pose);
            int group, mask;
            if (e.isStatic) {
                e.object.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
                // Inactive objects are skipped by the per-step refit.
                e.object.forceActivationState(ISLAND_SLEEPING);
                group = btBroadphaseProxy::StaticFilter;
                // Leaving static objects out of the mask keeps the broadphase from pairing two of
                // them.
                mask = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter;
            } else {
                e.object.setCollisionFlags(0);
                // Keeps the object active even when it rests, so its broadphase box is refitted in
                // every step.
                e.object.forceActivationState(DISABLE_DEACTIVATION);
                group = btBroadphaseProxy::DefaultFilter;
                mask = btBroadphaseProxy::AllFilter;
            }
            world.addCollisionObject(&e.object, group, mask);
            e.inBullet = true;
            return;
        }
        // Reached when the transform moved but the scale is the same: the shape stays and only the
        // pose changes.
        if (!e.inBullet) return;
        e.object.setWorldTransform(pose);
        if (updateAabb) world.updateSingleAabb(&e.object);
    }

    static bool Dying(const Collider* c) { return c->IsDestroyPending() || c->gameObject()->IsDestroyPending(); }

    // Colliders marked for destruction leave Bullet now; their entries go when OnDisable reaches them.
    void SyncAll(bool updateAabbs) {
        for (auto& ep : entries) {
            Entry& e = *ep;
            Collider* c = e.collider;
            if (Dying(c)) {
                TakeOut(e);
                continue;
            }
            // A static collider already placed is not checked for movement, which keeps large
            // still scenes cheap. It is looked at again once its shape is dirty or it stops being
            // static.
            if (e.isStatic && e.synced && !c->shapeDirty_ && c->isStatic_) continue;
            Refresh(e, updateAabbs);
        }
    }

    // Puts the lower serial first whichever way round Bullet reports the two, so a pair has the
    // same key in every step. Serials 7 and 3 give a = 3 and b = 7.
    static Pair MakePair(const Entry* e0, const Entry* e1, bool trigger) {
        const Entry* a = e1->serial < e0->serial ? e1 : e0;
        const Entry* b = a == e0 ? e1 : e0;
        Pair p;
        p.key = PairKey(a->serial, b->serial);
        p.trigger = trigger;
        p.a = a->handle;
        p.b = b->handle;
        p.serialA = a->serial;
        p.serialB = b->serial;
        return p;
    }

    // Builds this step's sorted list of touching pairs from Bullet's manifolds and from the box
    // triggers the near callback noted. Solid pairs also store their contact points.
    void CollectPairs() {
        current.clear();
        contacts.clear();
        const int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            const int points = m->getNumContacts();
            if (points == 0) continue;
            bool touching = false;
            // A manifold can exist while the shapes are still slightly apart; one point at or
            // below the touch distance is enough.
            for (int j = 0; j < points && !touching; ++j) touching = m->getContactPoint(j).getDistance() <= kTouchDistance;
            if (!touching) continue;
            // A manifold left from before a box pair became a trigger pair is stale; the box test answers for it.
            if (BoxTriggerPair(m->getBody0(), m->getBody1())) continue;
            auto* e0 = static_cast<Entry*>(m->getBody0()->getUserPointer());
            auto* e1 = static_cast<Entry*>(m->getBody1()->getUserPointer());
            if (!e0 || !e1 || !e0->collider || !e1->collider) continue;
            Collider* c0 = e0->collider;
            Collider* c1 = e1->collider;
            const bool trigger = c0->isTrigger_ || c1->isTrigger_;
            // Two solid colliders without a body on either side make no events.
            if (!trigger && !c0->attachedRigidbody() && !c1->attachedRigidbody()) continue;
            Pair p = MakePair(e0, e1, trigger);
            if (!trigger) {
                // Bullet's normal points from body1 to body0, while RawContact wants it from b to
                // a. If body0 has the higher serial it became b, and the normal has to be turned
                // round.
                const bool swap = p.serialA != e0->serial;
                p.contactBegin = static_cast<int>(contacts.size());
                for (int j = 0; j < points; ++j) {
                    const btManifoldPoint& pt = m->getContactPoint(j);
                    if (pt.getDistance() > kTouchDistance) continue;
                    Vector3 normal = FromBt(pt.m_normalWorldOnB);  // from body1 towards body0
                    if (swap) normal = -normal;
                    contacts.push_back({(FromBt(pt.getPositionWorldOnA()) + FromBt(pt.getPositionWorldOnB())) * 0.5f,
                                        normal, float(pt.getDistance())});
                }
                p.contactCount = static_cast<int>(contacts.size()) - p.contactBegin;
            }
            current.push_back(p);
        }
        // Manifolds of such pairs were skipped above, so this list is their one source.
        for (const auto& [e0, e1] : dispatcher.boxTriggerTouches) current.push_back(MakePair(e0, e1, true));
        dispatcher.boxTriggerTouches.clear();
        // Diff walks both lists in step and relies on this order. If several manifolds gave the
        // same pair, one entry stays, with its own contact range.
        std::sort(current.begin(), current.end());
        current.erase(std::unique(current.begin(), current.end(), [](const Pair& x, const Pair& y) { return x.Same(y); }),
                      current.end());
    }

    // Merges the two sorted lists. With solid pairs 1 and 3 before and 1 and 2 now, it gives stay
    // for 1, enter for 2 and exit for 3. Exits point into `previous`, the others into `current`.
    void Diff() {
        events.clear();
        size_t i = 0, j = 0;
        while (i < previous.size() || j < current.size()) {
            if (j == current.size() || (i < previous.size() && previous[i] < current[j])) {
                const Pair& p = previous[i++];
                events.push_back({p.trigger ? EventKind::TriggerExit : EventKind::CollisionExit, &p});
            } else if (i == previous.size() || current[j] < previous[i]) {
                const Pair& p = current[j++];
                events.push_back({p.trigger ? EventKind::TriggerEnter : EventKind::CollisionEnter, &p});
            } else {
                const Pair& p = current[j++];
                ++i;
                // Triggers have no stay event, so a trigger pair that goes on touching is passed
                // over.
                if (!p.trigger) events.push_back({EventKind::CollisionStay, &p});
            }
        }
    }

    // A pair's colliders, if both are still in the world under the registration that made the pair.
    bool Resolve(const Pair& p, Collider*& a, Collider*& b) const {
        // Comparing serials as well as handles catches a collider that was disabled and enabled
        // again during dispatch: it is live, but under a new registration, so the old pair no
        // longer applies to it.
        a = Live(p.a);
        b = Live(p.b);
        return a && b && a->physicsSlot_ >= 0 && b->physicsSlot_ >= 0 && a->physicsSerial_ == p.serialA &&
               b->physicsSerial_ == p.serialB;
    }

    // Describes the contact as `self` sees it. Stored normals run from b to a, which already suits
    // a; for b they are negated, so they point from the other collider towards the receiver on
    // both sides.
    Collision MakeCollision(const Pair& p, bool forA, Collider* self, Collider* other, bool withContacts) const {
        Collision col;
        col.collider = other;
        col.rigidbody = other->attachedRigidbody();
        // Read when the event is dispatched, so velocities changed by earlier callbacks show here.
        // With the other at 2 and self at -1 along x, the result is 3.
        col.relativeVelocity = BodyVelocity(other) - BodyVelocity(self);
        if (withContacts) {
            col.contacts.reserve(p.contactCount);
            for (int k = 0; k < p.contactCount; ++k) {
                const RawContact& rc = contacts[p.contactBegin + k];
                col.contacts.push_back({rc.point, forA ? rc.normal : -rc.normal, rc.separation, self, other});
            }
        }
        return col;
    }

    // Calls fn on every component that hears about `self`'s contacts, re-checking the pair before each call, since
    // any callback may take either collider out of the world.
    template <class Fn>
    void Deliver(const Pair& p, Collider* self, const char* hook, Fn&& fn) {
        // The collider's own object hears first, then the object holding its body if that is a
        // different one, as with a collider on a child object.
        GameObject* targets[2] = {self->gameObject(), nullptr};
        if (Rigidbody* rb = self->attachedRigidbody(); rb && rb->gameObject() != targets[0])
            targets[1] = rb->gameObject();
        Handle selfHandle = self->GetHandle();
        for (GameObject* go : targets) {
            if (!go) continue;
            Handle goHandle = go->GetHandle();
            // Handles are copied first because a callback may add or remove components while the
            // loop runs. Components added meanwhile do not hear this event.
            std::vector<Handle> comps;
            comps.reserve(go->components().size());
            for (auto& c : go->components()) comps.push_back(c->GetHandle());
            for (Handle h : comps) {
                Collider *a, *b;
                // A broken pair ends the whole delivery, while a target that has gone inactive
                // only ends its own part and the body's object still gets its turn.
                if (!Resolve(p, a, b)) return;
                auto* target = static_cast<GameObject*>(ObjectRegistry::Resolve(goHandle));
                if (!target || target->IsDestroyPending() || !target->activeInHierarchy()) break;
                auto* comp = static_cast<Component*>(ObjectRegistry::Resolve(h));
                if (!comp || comp->IsDestroyPending() || comp->gameObject() != target) continue;
                Collider* me = static_cast<Collider*>(ObjectRegistry::Resolve(selfHandle));
                Collider* other = me == a ? b : a;
                World::Call(comp, hook, [&] { fn(comp, other); });
            }
        }
    }

    // Tells a's side first, then b's. The pair is resolved again for each side, so if a callback
    // on the first side removes a collider, the second side is not called. For the same reason an
    // exit is delivered only while both colliders are still registered.
    void Dispatch() {
        for (const Event& ev : events) {
            const Pair& p = *ev.pair;
            for (int side = 0; side < 2; ++side) {
                Collider *a, *b;
                if (!Resolve(p, a, b)) break;
                const bool forA = side == 0;
                Collider* self = forA ? a : b;
                Collider* other = forA ? b : a;
                switch (ev.kind) {
                    case EventKind::TriggerEnter:
                        Deliver(p, self, "OnTriggerEnter", [](Component* c, Collider* o) { c->OnTriggerEnter(o); });
                        break;
                    case EventKind::TriggerExit:
                        Deliver(p, self, "OnTriggerExit", [](Component* c, Collider* o) { c->OnTriggerExit(o); });
                        break;
                    case EventKind::CollisionEnter: {
                        // Built once per side and shared by all the listeners on that side.
                        Collision col = MakeCollision(p, forA, self, other, true);
                        Deliver(p, self, "OnCollisionEnter", [&](Component* c, Collider*) { c->OnCollisionEnter(col); });
                        break;
                    }
                    case EventKind::CollisionStay: {
                        Collision col = MakeCollision(p, forA, self, other, true);
                        Deliver(p, self, "OnCollisionStay", [&](Component* c, Collider*) { c->OnCollisionStay(col); });
                        break;
                    }
                    case EventKind::CollisionExit: {
                        // No contacts: the pair comes from the previous step, and its range refers
                        // to a contact list that has since been rebuilt.
                        Collision col = MakeCollision(p, forA, self, other, false);
                        Deliver(p, self, "OnCollisionExit", [&](Component* c, Collider*) { c->OnCollisionExit(col); });
                        break;
                    }
                }
            }
        }
    }
};

PhysicsWorld::PhysicsWorld(PhysicsSystem& owner) : owner_(owner), impl_(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() {
    // Colliders and bodies can outlive the world; a slot of -1 marks them as unregistered, so they
    // can be added to a new one.
    for (auto& e : impl_->entries) e->collider->physicsSlot_ = -1;
    for (Rigidbody* b : impl_->bodies) b->physicsSlot_ = -1;
}

PhysicsWorld* PhysicsWorld::Current() { return PhysicsSystem::Current().world(); }

PhysicsWorld& PhysicsWorld::Acquire() { return PhysicsSystem::Current().Acquire(); }

void PhysicsWorld::ReleaseIfUnused() {
    // During a step the release is put off, since callbacks run inside this object; Step asks
    // again when it ends.
    if (stepping_ || !impl_->entries.empty() || !impl_->bodies.empty()) return;
    owner_.Release();  // destroys this world: nothing may touch it after this line
}

namespace {
const ProvideService<PhysicsSystem> kPhysicsService{ServiceSlot::Physics};
}  // namespace

PhysicsSystem::~PhysicsSystem() = default;

PhysicsSystem& PhysicsSystem::Current() {
    // Uses the running engine's own system if it has one; otherwise callers share one static
    // system, so colliders also work without an engine.
    if (Engine* e = Engine::Current())
        if (auto* own = e->service<PhysicsSystem>()) return *own;
    static PhysicsSystem detached;
    return detached;
}

// Creates the world on first need; Release drops it when the last collider and body have gone.
PhysicsWorld& PhysicsSystem::Acquire() {
    if (!world_) world_.reset(new PhysicsWorld(*this));
    return *world_;
}

void PhysicsSystem::Release() { world_.reset(); }

void PhysicsSystem::OnPhysics(float deltaTime) {
    if (world_) world_->Step(deltaTime);
}

// Does nothing if the collider is already registered. Otherwise it gives it a slot and a fresh
// serial, and builds its shape at once, so it can be queried before the next step.
void PhysicsWorld::AddCollider(Collider* c) {
    if (c->physicsSlot_ >= 0) return;
    auto e = std::make_unique<Entry>();
    e->collider = c;
    e->handle = c->GetHandle();
    e->serial = impl_->NewSerial();
    // The entry lives on the heap, so this pointer holds when the entries vector grows or swaps
    // its elements.
    e->object.setUserPointer(e.get());
    c->physicsSlot_ = static_cast<int>(impl_->entries.size());
    c->physicsSerial_ = e->serial;
    c->shapeDirty_ = true;
    impl_->entries.push_back(std::move(e));
    impl_->Refresh(*impl_->entries.back(), true);
}

void PhysicsWorld::RemoveCollider(Collider* c) {
    const int slot = c->physicsSlot_;
    auto& entries = impl_->entries;
    // The slot must really hold this collider, which makes a second removal harmless.
    if (slot < 0 || slot >= static_cast<int>(entries.size()) || entries[slot]->collider != c) return;
    impl_->TakeOut(*entries[slot]);
    // Fills the gap with the last entry, so removal takes no shifting but the order of entries is
    // not kept. The moved collider has to learn its new slot.
    if (slot != static_cast<int>(entries.size()) - 1) {
        std::swap(entries[slot], entries.back());
        entries[slot]->collider->physicsSlot_ = slot;
    }
    entries.pop_back();
    c->physicsSlot_ = -1;
    // May destroy this world, so it has to stay the last statement.
    ReleaseIfUnused();
}

void PhysicsWorld::AddBody(Rigidbody* b) {
    if (b->physicsSlot_ >= 0) return;
    b->physicsSlot_ = static_cast<int>(impl_->bodies.size());
    impl_->bodies.push_back(b);
}

void PhysicsWorld::RemoveBody(Rigidbody* b) {
    const int slot = b->physicsSlot_;
    auto& bodies = impl_->bodies;
    if (slot < 0 || slot >= static_cast<int>(bodies.size()) || bodies[slot] != b) return;
    // When the body is itself the last one, it is copied onto itself and given its slot again,
    // which is why its slot may be set to -1 only afterwards.
    bodies[slot] = bodies.back();
    bodies[slot]->physicsSlot_ = slot;
    bodies.pop_back();
    b->physicsSlot_ = -1;
    ReleaseIfUnused();
}

// Rebuilds the shape at once. A collider that is not registered is ignored, as AddCollider builds
// from its current state anyway.
void PhysicsWorld::ColliderChanged(Collider* c) {
    const int slot = c->physicsSlot_;
    if (slot < 0 || slot >= static_cast<int>(impl_->entries.size())) return;
    Entry& e = *impl_->entries[slot];
    // The old shape may point at data the collider is about to replace: drop it now.
    impl_->TakeOut(e);
    e.shape.reset();
    c->shapeDirty_ = true;
    impl_->Refresh(e, true);
}

// Gives the world box at the pose last synced, not necessarily where the transform is now. Returns
// false and leaves mn and mx alone when the collider is not in Bullet.
bool PhysicsWorld::ColliderBounds(const Collider* c, Vector3& mn, Vector3& mx) const {
    const int slot = c->physicsSlot_;
    if (slot < 0 || slot >= static_cast<int>(impl_->entries.size())) return false;
    const Entry& e = *impl_->entries[slot];
    if (!e.inBullet) return false;
    btVector3 a, b;
    e.shape->getAabb(e.object.getWorldTransform(), a, b);
    mn = FromBt(a);
    mx = FromBt(b);
    return true;
}

void PhysicsWorld::Step(float deltaTime) {
    if (stepping_) {
        Log::Warning("a physics step was asked for during a physics step; ignored");
        return;
    }
    // Written as a negation so that NaN is refused along with zero and negative times.
    if (!(deltaTime > 0.0f)) return;
    stepping_ = true;

    // 1. Bodies move.
    const Vector3 g = Physics::gravity;
    for (Rigidbody* b : impl_->bodies) {
        if (b->isKinematic || b->IsDestroyPending()) continue;
        // Velocity changes before position, so the move already uses the new speed. From rest with
        // gravity -9.81 and a step of 0.02, velocity becomes -0.1962 and the body drops by
        // 0.003924.
        if (b->useGravity) b->velocity += g * deltaTime;
        // A resting body leaves its transform untouched, so this step gives its colliders no new
        // pose from it.
        if (b->velocity.SqrMagnitude() > 0.0f) {
            Transform* t = b->transform();
            t->SetPosition(t->position() + b->velocity * deltaTime);
        }
    }

    // 2. Colliders follow their transforms; the ones marked for destruction leave.
    impl_->SyncAll(false);

    // 3. Detection, 4. pair diff; then events, with the collision world left alone.
    impl_->dispatcher.boxTriggerTouches.clear();
    // Refits the boxes of active objects, finds overlapping pairs and runs NearCallback on them,
    // which fills boxTriggerTouches again.
    impl_->world.performDiscreteCollisionDetection();
    impl_->CollectPairs();
    impl_->Diff();
    // The events point into these two lists; keep them still while dispatching.
    std::swap(impl_->previous, impl_->current);
    impl_->Dispatch();
    // Diff pointed exits at the old list, now in `current`; it is rebuilt next step.
    impl_->events.clear();

    stepping_ = false;
    // Callbacks may have removed the last collider or body while stepping_ held the release back.
    ReleaseIfUnused();
}

void PhysicsWorld::SyncTransforms() { impl_->SyncAll(true); }

namespace {

struct RayHitRecord {
    const btCollisionObject* object;
    float fraction;
    btVector3 normal;
    int triangle;
};

// Collects ray hits in one of two ways: the single nearest, or the nearest of each collider. The
// choice decides what addSingleResult returns to Bullet.
class RayCallback final : public btCollisionWorld::RayResultCallback {
public:
    RayCallback(uint32_t layerMask, bool hitTriggers, bool all, const Collider* only)
        : layerMask_(layerMask), hitTriggers_(hitTriggers), all_(all), only_(only) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        auto* e = static_cast<const Entry*>(obj->getUserPointer());
        const Collider* collider = e ? e->collider : nullptr;
        if (!collider) return false;
        // A cast against one given collider skips the trigger and layer checks.
        if (only_) return collider == only_;
        if (collider->IsDestroyPending() || collider->gameObject()->IsDestroyPending()) return false;
        if (collider->isTrigger() && !hitTriggers_) return false;
        const int layer = collider->gameObject()->layer();
        // Shifts the layer's bit down to the lowest place. With the mask ~(1 << 2), layer 2 gives
        // 0 and is skipped, while layer 3 gives 1.
        return ((layerMask_ >> layer) & 1u) != 0;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Shapes without triangles bring no shape info; -1 tells Cast to leave the mesh details
        // out.
        const int tri = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        RayHitRecord rec{r.m_collisionObject, float(r.m_hitFraction), n, tri};
        m_collisionObject = r.m_collisionObject;
        if (!all_) {
            // Shortens the ray to this hit, so Bullet passes over anything farther and a later
            // result replaces this one.
            m_closestHitFraction = r.m_hitFraction;
            if (hits.empty()) hits.push_back(rec);
            else hits[0] = rec;
            return r.m_hitFraction;
        }
        // One record per collider: its nearest.
        for (auto& h : hits)
            if (h.object == rec.object) {
                // A mesh can report several triangles along the ray. The returned fraction is left
                // as it was, so colliders behind this one are still found.
                if (rec.fraction < h.fraction) h = rec;
                return m_closestHitFraction;
            }
        hits.push_back(rec);
        return m_closestHitFraction;
    }

    std::vector<RayHitRecord> hits;

private:
    uint32_t layerMask_;
    bool hitTriggers_;
    bool all_;
    const Collider* only_;
};

// The part of the ray inside the box, as distances along it; false when it misses within maxDistance.
bool ClipRay(Vector3 origin, Vector3 dir, float maxDistance, Vector3 mn, Vector3 mx, float& t0, float& t1) {
    // Narrows the range one axis at a time to the part between that axis's two planes. From x = -5
    // along +x, planes at -1 and 1 give distances 4 and 6. An infinite maxDistance is cut down to
    // the box here too.
    t0 = 0.0f;
    t1 = maxDistance;
    for (int axis = 0; axis < 3; ++axis) {
        const float o = origin[axis], d = dir[axis];
        if (std::fabs(d) < 1e-12f) {
            // Running parallel to the planes, the ray never crosses them, so it is either between
            // them all the way or misses; dividing by d would be useless.
            if (o < mn[axis] || o > mx[axis]) return false;
            continue;
        }
        float a = (mn[axis] - o) / d, b = (mx[axis] - o) / d;
        // A ray heading in the negative direction meets the far plane first.
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    return true;
}

}  // namespace

// Does the work behind both ray queries: normalizes the direction, clips the ray to the occupied
// space, lets Bullet test it, and turns the records into hits sorted by distance. Unusable input
// gives an empty list rather than an error.
std::vector<RaycastHit> PhysicsWorld::Impl::Cast(Vector3 origin, Vector3 dir, float maxDistance, int layerMask,
                                                 bool hitTriggers, bool all, const Collider* only) {
    std::vector<RaycastHit> out;
    if (!Finite(origin) || !Finite(dir) || std::isnan(maxDistance) || maxDistance < 0.0f || entries.empty())
        return out;
    const float len = dir.Magnitude();
    if (!(len > 1e-12f)) return out;
    dir = dir / len;

    // Cast only across the occupied space: a far end point would cost precision for nothing.
    btVector3 bmin, bmax;
    broadphase.getBroadphaseAabb(bmin, bmax);
    // One unit of padding keeps surfaces on the edge of the occupied space away from the ray's
    // clipped ends.
    Vector3 mn = FromBt(bmin) - Vector3{1, 1, 1}, mx = FromBt(bmax) + Vector3{1, 1, 1};
    if (!Finite(mn) || !Finite(mx)) return out;
    float t0, t1;
    // A range of no length is dropped as well, so a maxDistance of 0 hits nothing.
    if (!ClipRay(origin, dir, maxDistance, mn, mx, t0, t1) || t1 - t0 <= 0.0f) return out;
    const Vector3 from = origin + dir * t0, to = origin + dir * t1;

    RayCallback cb(static_cast<uint32_t>(layerMask), hitTriggers, all, only);
    world.rayTest(ToBt(from), ToBt(to), cb);

    for (const RayHitRecord& r : cb.hits) {
        auto* e = static_cast<const Entry*>(r.object->getUserPointer());
        RaycastHit hit;
        // Bullet's fraction covers the clipped part only. With t0 = 4, t1 = 8 and a fraction of
        // 0.25, the distance from the caller's origin is 5.
        hit.distance = t0 + r.fraction * (t1 - t0);
        hit.point = origin + dir * hit.distance;
        hit.normal = FromBt(r.normal).Normalized();
        hit.collider = e->collider;
        if (r.triangle >= 0) {
            // Takes the point back to unscaled mesh space by undoing the pose first and then the
            // scale, the reverse of how the shape was placed. It uses the values the entry was
            // last synced with, which are those Bullet tested against.
            Vector3 local = e->rotation.Inverse() * (hit.point - e->origin);
            for (int i = 0; i < 3; ++i) local[i] = e->scale[i] > 0 ? local[i] / e->scale[i] : 0.0f;
            e->collider->CompleteHit(hit, local, r.triangle, e->scale, e->rotation, dir);
        }
        out.push_back(std::move(hit));
    }
    // Bullet reports objects in no useful order, while callers expect the nearest first.
    std::sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return out;
}

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, bool hitTriggers,
                           RaycastHit& hit, const Collider* only) {
    // Asks for the nearest hit alone, so the list holds at most one. On a miss the caller's `hit`
    // is left unchanged.
    auto hits = impl_->Cast(origin, direction, maxDistance, layerMask, hitTriggers, false, only);
    if (hits.empty()) return false;
    hit = std::move(hits.front());
    return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                                                 bool hitTriggers) {
    return impl_->Cast(origin, direction, maxDistance, layerMask, hitTriggers, true, nullptr);
}

int PhysicsWorld::colliderCount() const { return static_cast<int>(impl_->entries.size()); }
// Step swaps its finished list into `previous`, so this counts the pairs of the latest step,
// triggers included.
int PhysicsWorld::touchingPairCount() const { return static_cast<int>(impl_->previous.size()); }
btCollisionWorld* PhysicsWorld::collisionWorld() { return &impl_->world; }

}  // namespace lip
