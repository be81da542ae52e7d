/*
 * Turns world segments and points into texture coordinates and passes them to the painters of the
 * matching texture slots. Enabling a surface puts it on the class-wide list, and disabling or
 * destroying it takes it off. The Scene functions walk that list, while the per-object ones search
 * a single surface. Both rely on the tree first built in Awake, which works in the object's local
 * space, so positions and distances are converted before each search.
 */
#include "painting/Kroma_Paintable.h"

#include <algorithm>
#include <cmath>

#include "painting/Kroma_Helper.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsTypes.h"

namespace lip {

LIP_REGISTER_COMPONENT(Kroma_Paintable)

std::vector<Kroma_Paintable*> Kroma_Paintable::AllPaintables;
std::vector<Kroma_Result*> Kroma_Paintable::newResult;

// Covers a surface destroyed while still listed, which would otherwise leave a dangling pointer
// for the next Scene call.
Kroma_Paintable::~Kroma_Paintable() { Unlist(); }

void Kroma_Paintable::Unlist() {
    auto it = std::find(AllPaintables.begin(), AllPaintables.end(), this);
    if (it != AllPaintables.end()) AllPaintables.erase(it);
}

void Kroma_Paintable::Awake() {
    for (size_t i = Textures.size(); i-- > 0;) Textures[i].Awake(gameObject());
    UpdateTree();
}

void Kroma_Paintable::OnEnable() {
    // Removing first keeps one entry per surface, so none is painted twice by a Scene call; a
    // surface enabled again moves to the end.
    Unlist();
    AllPaintables.push_back(this);
}

void Kroma_Paintable::OnDisable() { Unlist(); }

void Kroma_Paintable::Update() {
    const float dt = Time::deltaTime();
    applyCooldown -= dt;
    // All stamps made since the last round share one Apply call per painter. An ApplyInterval of 0
    // applies every frame.
    if (!(applyCooldown > 0.0f) && !Textures.empty()) {
        applyCooldown = ApplyInterval;
        for (size_t i = Textures.size(); i-- > 0;)
            if (Textures[i].painter) Textures[i].painter->Apply();
    }
    // Only counted down here. The rebuild itself waits in CheckTree, so a surface that is not
    // searched costs no rebuild.
    updateCooldown -= dt;
}

bool Kroma_Paintable::OnLayers(int layerMask) const {
    const int layer = gameObject()->layer();
    // The mask holds one bit per layer: 5 (binary 101) accepts layers 0 and 2, and -1 accepts them
    // all.
    return (layerMask & (1 << layer)) != 0;
}

Kroma_Tree* Kroma_Paintable::GetTree() {
    CheckTree();
    return tree.get();
}

// Tells whether there is a tree to search, and refreshes a stale one first, so callers must come
// through here before using tree.
bool Kroma_Paintable::CheckTree() {
    if (!tree) return false;
    // With an interval of 0 the strict test still limits rebuilding to once a frame: the cooldown
    // stays at 0 until the next Update lowers it.
    if (UpdateInterval >= 0.0f && updateCooldown < 0.0f) {
        updateCooldown = UpdateInterval;
        UpdateTree();
    }
    return true;
}

void Kroma_Paintable::UpdateTree() {
    std::shared_ptr<Mesh> mesh = Kroma_Helper::GetMesh(gameObject(), bakedMesh);
    if (!tree) tree = std::make_unique<Kroma_Tree>();
    // A baked pose is a new shape in the same mesh object, so the tree must rebuild even though nothing it can
    // compare has changed.
    const bool force = bakedMesh != nullptr;
    tree->SetMesh(std::shared_ptr<const Mesh>(std::move(mesh)), SubMeshIndex, force);
}

// Awake sets up the slots present at that time; one added later needs its own Awake or
// UpdateTexture call to get a canvas.
void Kroma_Paintable::AddTexture() { Textures.emplace_back(); }

// ---------------------------------------------------------------------------------------------------------------
// Class-wide operations.

void Kroma_Paintable::ScenePaintBetweenNearest(const Kroma_Brush* brush, Vector3 startPosition, Vector3 endPosition,
                                               int layerMask, Kroma_GroupMask groupMask) {
    const Vector3 worldDelta = endPosition - startPosition;
    // The world length still open to a nearer hit. It shrinks with each hit found, so a later
    // surface must beat the best so far.
    float distance = worldDelta.Magnitude();
    if (distance == 0.0f) return;

    Kroma_Paintable* best = nullptr;
    RaycastHit hit;
    // The physics ray sets the first limit. A struck paintable becomes the fallback, used if no
    // tree finds a hit within that distance; a collider without one leaves the limit as it was.
    if (Physics::Raycast(startPosition, worldDelta / distance, hit, distance, layerMask)) {
        if (Collider* c = hit.collider.Get()) best = c->GetComponent<Kroma_Paintable>();
        if (best) distance = hit.distance;
    }

    // The result is copied out: the next surface's search recycles the pooled one.
    bool haveResult = false;
    Kroma_Result bestResult;
    // Measured again because distance may already be cut to the physics hit, while the fraction
    // below needs the whole length.
    const float worldLength = worldDelta.Magnitude();
    for (size_t i = AllPaintables.size(); i-- > 0;) {
        Kroma_Paintable* p = AllPaintables[i];
        if (!p->OnLayers(layerMask)) continue;
        Kroma_Tree* t = p->GetTree();
        if (!t) continue;
        const Transform* tr = p->transform();
        const Vector3 ls = tr->InverseTransformPoint(startPosition);
        const Vector3 le = tr->InverseTransformPoint(endPosition);
        // The searched stretch is the world segment so far, in this surface's own units: a scaled surface
        // neither reaches past the end point nor stops short of it.
        const Vector3 localEnd = ls + (le - ls) * (distance / worldLength);
        // Skips a segment that shrinks to almost nothing in local space and so has no usable
        // direction.
        if ((le - ls).Magnitude() <= 0.00001f) continue;
        Kroma_Result* r = t->FindBetweenNearest(ls, localEnd);
        if (!r) continue;
        // Distance01 is a fraction of the stretch just searched, not of the whole segment: with 10
        // units open, a hit at 0.4 leaves 4, and a following one at 0.5 leaves 2.
        distance *= r->Distance01;
        best = p;
        bestResult = *r;
        haveResult = true;
    }
    if (!best) return;
    // A tree hit lies within the physics limit, so it wins, and best may then be another surface
    // than the one the ray struck.
    if (haveResult) best->Paint(brush, &bestResult, groupMask);
    else best->Paint(brush, hit, groupMask);
}

// No limit is narrowed here: each surface on the layers gets the whole segment and paints all its
// own hits.
void Kroma_Paintable::ScenePaintBetweenAll(const Kroma_Brush* brush, Vector3 startPosition, Vector3 endPosition,
                                           int layerMask, Kroma_GroupMask groupMask) {
    for (size_t i = AllPaintables.size(); i-- > 0;) {
        // If a stamp has shortened the list, i may lie past its end; such steps are passed over.
        if (i >= AllPaintables.size()) continue;
        Kroma_Paintable* p = AllPaintables[i];
        if (p->OnLayers(layerMask)) p->PaintBetweenAll(brush, startPosition, endPosition, groupMask);
    }
}

// Perpendicular picks the tree search at compile time; the walk is the same for both. maxDistance
// stays in world units and is divided by each surface's scale: a reach of 1 on a surface scaled by
// 2 is searched as 0.5 local units.
template <bool Perpendicular>
void Kroma_Paintable::SceneNearest(const Kroma_Brush* brush, Vector3 position, float maxDistance, int layerMask,
                                   Kroma_GroupMask groupMask) {
    Kroma_Paintable* best = nullptr;
    Kroma_Result bestResult;
    for (size_t i = AllPaintables.size(); i-- > 0;) {
        Kroma_Paintable* p = AllPaintables[i];
        if (!p->OnLayers(layerMask)) continue;
        Kroma_Tree* t = p->GetTree();
        if (!t) continue;
        const float s = Kroma_Helper::GetUniformScale(p->transform());
        if (s == 0.0f) continue;
        const Vector3 local = p->transform()->InverseTransformPoint(position);
        Kroma_Result* r = Perpendicular ? t->FindPerpendicularNearest(local, maxDistance / s)
                                        : t->FindNearest(local, maxDistance / s);
        if (!r) continue;
        // A hit at 0.3 of a reach of 1 leaves 0.3 for the surfaces still to come.
        maxDistance *= r->Distance01;
        best = p;
        bestResult = *r;
    }
    if (best) best->Paint(brush, &bestResult, groupMask);
}

void Kroma_Paintable::ScenePaintNearest(const Kroma_Brush* brush, Vector3 position, float maxDistance, int layerMask,
                                        Kroma_GroupMask groupMask) {
    SceneNearest<false>(brush, position, maxDistance, layerMask, groupMask);
}

void Kroma_Paintable::ScenePaintPerpedicularNearest(const Kroma_Brush* brush, Vector3 position, float maxDistance,
                                                    int layerMask, Kroma_GroupMask groupMask) {
    SceneNearest<true>(brush, position, maxDistance, layerMask, groupMask);
}

void Kroma_Paintable::ScenePaintPerpedicularAll(const Kroma_Brush* brush, Vector3 position, float maxDistance,
                                                int layerMask, Kroma_GroupMask groupMask) {
    for (size_t i = AllPaintables.size(); i-- > 0;) {
        if (i >= AllPaintables.size()) continue;
        Kroma_Paintable* p = AllPaintables[i];
        if (p->OnLayers(layerMask)) p->PaintPerpendicularAll(brush, position, maxDistance, groupMask);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Per object.

void Kroma_Paintable::PaintBetweenNearest(const Kroma_Brush* brush, Vector3 startPosition, Vector3 endPosition,
                                          Kroma_GroupMask groupMask) {
    if (!CheckTree()) return;
    const Transform* tr = transform();
    Kroma_Result* r =
        tree->FindBetweenNearest(tr->InverseTransformPoint(startPosition), tr->InverseTransformPoint(endPosition));
    // A miss comes back as null, which this Paint overload ignores.
    Paint(brush, r, groupMask);
}

void Kroma_Paintable::PaintBetweenAll(const Kroma_Brush* brush, Vector3 startPosition, Vector3 endPosition,
                                      Kroma_GroupMask groupMask) {
    if (!CheckTree()) return;
    const Transform* tr = transform();
    Paint(brush,
          tree->FindBetweenAll(tr->InverseTransformPoint(startPosition), tr->InverseTransformPoint(endPosition)),
          groupMask);
}

void Kroma_Paintable::PaintNearest(const Kroma_Brush* brush, Vector3 position, float maxDistance,
                                   Kroma_GroupMask groupMask) {
    if (!CheckTree()) return;
    // The tree measures in local units, so the world reach is divided by the scale; a scale of 0
    // has to leave before that division.
    const float s = Kroma_Helper::GetUniformScale(transform());
    if (s == 0.0f) return;
    Paint(brush, tree->FindNearest(transform()->InverseTransformPoint(position), maxDistance / s), groupMask);
}

void Kroma_Paintable::PaintPerpendicularNearest(const Kroma_Brush* brush, Vector3 position, float maxDistance,
                                                Kroma_GroupMask groupMask) {
    if (!CheckTree()) return;
    const float s = Kroma_Helper::GetUniformScale(transform());
    if (s == 0.0f) return;
    Paint(brush, tree->FindPerpendicularNearest(transform()->InverseTransformPoint(position), maxDistance / s),
          groupMask);
}

void Kroma_Paintable::PaintPerpendicularAll(const Kroma_Brush* brush, Vector3 position, float maxDistance,
                                            Kroma_GroupMask groupMask) {
    if (!CheckTree()) return;
    const float s = Kroma_Helper::GetUniformScale(transform());
    if (s == 0.0f) return;
    Paint(brush, tree->FindPerpendicularAll(transform()->InverseTransformPoint(position), maxDistance / s),
          groupMask);
}

void Kroma_Paintable::Paint(const Kroma_Brush* brush, const std::vector<Kroma_Result*>& results,
                            Kroma_GroupMask groupMask) {
    // Stamping must not start another tree search inside this loop, as that could recycle the
    // results still being read.
    for (const Kroma_Result* r : results) Paint(brush, r, groupMask);
}

void Kroma_Paintable::Paint(const Kroma_Brush* brush, const Kroma_Result* result, Kroma_GroupMask groupMask) {
    if (!result) return;
    for (size_t i = Textures.size(); i-- > 0;) {
        Kroma_PaintableTexture& slot = Textures[i];
        if (!Kroma_Helper::IndexInMask(slot.Group, groupMask) || !slot.painter) continue;
        // Coord picks the coordinate set per slot, so one hit can land at different places in
        // different textures. Unlike the two overloads below, this one passes fillval along.
        slot.painter->PaintCustom(brush, result->GetUV(slot.Coord), fillval);
    }
}

void Kroma_Paintable::Paint(const Kroma_Brush* brush, const RaycastHit& hit, Kroma_GroupMask groupMask) {
    for (size_t i = Textures.size(); i-- > 0;) {
        Kroma_PaintableTexture& slot = Textures[i];
        if (!Kroma_Helper::IndexInMask(slot.Group, groupMask) || !slot.painter) continue;
        slot.painter->Paint(brush, Kroma_Helper::GetUV(hit, slot.Coord));
    }
}

// The same uv goes to each matching slot, whatever its Coord.
void Kroma_Paintable::Paint(const Kroma_Brush* brush, Vector2 uv, Kroma_GroupMask groupMask) {
    for (size_t i = Textures.size(); i-- > 0;) {
        Kroma_PaintableTexture& slot = Textures[i];
        if (!Kroma_Helper::IndexInMask(slot.Group, groupMask) || !slot.painter) continue;
        slot.painter->Paint(brush, uv);
    }
}

}  // namespace lip
