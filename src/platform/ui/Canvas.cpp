/*
 * Orders the world's root canvases for drawing and maps between canvas units and screen pixels.
 * Size, both point conversions and SyncToScreen go through scaleFactor, so they agree for one
 * screen size. RootsInDrawOrder caches the roots in hierarchy order and applies sortingOrder
 * afresh on each call. Enabling a canvas fits it to the screen and then registers it with the
 * current UiEventSystem, if there is one; disabling it takes it out again.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Screen.h"
#include "platform/core/World.h"
#include "platform/ui/UiEventSystem.h"

namespace lip {

LIP_REGISTER_COMPONENT(Canvas)
LIP_TRACK_LIVE(Canvas);

namespace {
// Where the walk over active objects meets an object: its scene (active first), then its sibling index at each
// level from the root down.
void HierarchyKey(const GameObject* go, World& world, std::vector<int>& key) {
    // Indices are collected from the object up to its root and then reversed: sibling 2 under root
    // 1 in the active scene pushes 2, 1, 0 and ends as {0, 1, 2}. Compared as vectors, a parent's
    // key is a prefix of its child's and sorts before it.
    key.clear();
    for (const Transform* t = go->transform(); t; t = t->parent()) key.push_back(t->GetSiblingIndex());
    key.push_back(go->scene() == &world.activeScene() ? 0 : 1);
    std::reverse(key.begin(), key.end());
}

struct RootOrder {
    uint64_t world = 0, canvases = 0, hierarchy = 0;
    std::vector<Canvas*> inHierarchy;
    std::vector<Canvas*> drawn;
};
}  // namespace

// The result refers to one static list shared by all worlds. The next call clears and refills it,
// so don't loop over it while something in the loop may call this again.
const std::vector<Canvas*>& Canvas::RootsInDrawOrder(World& world) {
    static RootOrder cache;
    const uint64_t canvases = world.liveVersion<Canvas>(), hierarchy = world.hierarchyVersion();
    // A call for another world also misses, since the cache holds one world at a time.
    if (cache.world != world.id() || cache.canvases != canvases || cache.hierarchy != hierarchy) {
        cache.world = world.id();
        cache.canvases = canvases;
        cache.hierarchy = hierarchy;
        std::vector<std::pair<std::vector<int>, Canvas*>> keyed;
        world.ForEachLive<Canvas>([&](Canvas* c) {
            if (!c->isRootCanvas()) return;
            keyed.emplace_back();
            HierarchyKey(c->gameObject(), world, keyed.back().first);
            keyed.back().second = c;
        });
        std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        cache.inHierarchy.clear();
        for (auto& [key, c] : keyed) cache.inHierarchy.push_back(c);
    }
    // The drawn list is refilled even on a cache hit: sortingOrder is a plain field, and writing
    // it changes neither version.
    cache.drawn.clear();
    for (Canvas* c : cache.inHierarchy)
        if (!c->IsDestroyPending()) cache.drawn.push_back(c);
    // The sort must be stable, so that canvases with equal sortingOrder keep their hierarchy
    // order.
    std::stable_sort(cache.drawn.begin(), cache.drawn.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return cache.drawn;
}

float Canvas::scaleFactor() const {
    // An unusable reference resolution means one pixel per unit, and keeps zero or negative values
    // out of the division and the logarithm.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.0f;
    const float w = std::log2(static_cast<float>(Screen::width()) / referenceResolution.x);
    const float h = std::log2(static_cast<float>(Screen::height()) / referenceResolution.y);
    const float m = MathUtil::Clamp01(matchWidthOrHeight);
    // Blending logarithms makes doubling and halving cancel out. With reference 1080x1920, screen
    // 2160x1920 and match 0.5, w is 1, h is 0 and the scale is 2^0.5, about 1.41.
    return std::exp2(w + (h - w) * m);
}

Vector2 Canvas::size() const {
    const float s = scaleFactor();
    return {static_cast<float>(Screen::width()) / s, static_cast<float>(Screen::height()) / s};
}

Vector2 Canvas::CanvasToScreen(Vector2 p) const {
    // At scale 2 on a 1000x800 screen, (10, 20) becomes (520, 440). ScreenToCanvas undoes the
    // steps in reverse order, so the two must change together.
    return p * scaleFactor() + Vector2{Screen::width() * 0.5f, Screen::height() * 0.5f};
}

Vector2 Canvas::ScreenToCanvas(Vector2 p) const {
    return (p - Vector2{Screen::width() * 0.5f, Screen::height() * 0.5f}) / scaleFactor();
}

bool Canvas::isRootCanvas() const {
    Transform* p = transform() ? transform()->parent() : nullptr;
    // The search starts at the parent, so that the canvas doesn't find itself. A root canvas may
    // still sit under ordinary objects.
    return !p || !p->gameObject()->GetComponentInParent<Canvas>();
}

void Canvas::SyncToScreen() const {
    Transform* t = transform();
    if (!t || !isRootCanvas()) return;
    const float s = scaleFactor();
    const Vector3 centre{Screen::width() * 0.5f, Screen::height() * 0.5f, 0};
    // Only on change: a write marks every widget below for recomputation.
    if (t->position() != centre) t->SetPosition(centre);
    if (t->lossyScale() != Vector3{s, s, s}) {
        // Only the local scale can be set, so the parent's share is divided out: for s = 1.5 under
        // a parent scaled by 2 it becomes 0.75.
        Vector3 parentScale = t->parent() ? t->parent()->lossyScale() : Vector3::One();
        t->SetLocalScale({s / parentScale.x, s / parentScale.y, s / parentScale.z});
    }
    if (t->rotation() != Quaternion::Identity()) t->SetRotation(Quaternion::Identity());
}

void Canvas::OnEnable() {
    SyncToScreen();
    if (UiEventSystem* ui = UiEventSystem::Current()) ui->AddCanvas(this);
}

void Canvas::OnDisable() {
    if (UiEventSystem* ui = UiEventSystem::Current()) ui->RemoveCanvas(this);
}

}  // namespace lip
