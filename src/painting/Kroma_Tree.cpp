#include "painting/Kroma_Tree.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "painting/Kroma_Exception.h"
#include "platform/Log.h"

namespace lip {

std::vector<Kroma_Triangle*> Kroma_Tree::potentials;
std::vector<Kroma_Result*> Kroma_Tree::results;

Kroma_Tree* Kroma_Tree::TempInstance() {
    static Kroma_Tree* instance = new Kroma_Tree();  // lives for the whole run
    return instance;
}

Kroma_Tree::~Kroma_Tree() { Clear(); }

// ---- building ----

namespace {

std::string MeshLabel(const Mesh& m) { return "mesh '" + m.name + "'"; }

// Largest depth the halving split can reach for 2^31 triangles, with room to spare.
constexpr int MaxDepth = 64;

}  // namespace

void Kroma_Tree::SetMesh(std::shared_ptr<const Mesh> newMesh, int32_t newSubMeshIndex, bool forceUpdate) {
    if (!newMesh) {
        Clear();
        return;
    }
    if (!forceUpdate && newMesh == mesh && newSubMeshIndex == subMeshIndex &&
        newMesh->vertexCount() == vertexCount)
        return;

    // Check before touching anything, so a bad mesh leaves the previous tree usable.
    const int32_t sub = std::min(newSubMeshIndex, newMesh->subMeshCount() - 1);
    if (newSubMeshIndex >= 0 && sub >= 0) {
        const std::vector<int32_t>& indices = newMesh->subMeshes[static_cast<size_t>(sub)];
        const size_t used = indices.size() / 3 * 3;
        const int32_t vc = newMesh->vertexCount();
        for (size_t i = 0; i < used; ++i)
            if (indices[i] < 0 || indices[i] >= vc)
                throw Kroma_Exception("Kroma_Tree cannot search " + MeshLabel(*newMesh) + ": sub-mesh " +
                                      std::to_string(sub) + " has index " + std::to_string(indices[i]) +
                                      " at position " + std::to_string(i) + ", outside its " + std::to_string(vc) +
                                      " vertices");
    }

    Clear();
    mesh = std::move(newMesh);
    subMeshIndex = newSubMeshIndex;
    vertexCount = mesh->vertexCount();
    if (subMeshIndex >= 0) {
        if (sub < 0) {
            if (warnedMesh_ != mesh.get()) Log::Warning("Kroma_Tree: " + MeshLabel(*mesh) + " has no sub-meshes");
            warnedMesh_ = mesh.get();
        } else {
            Extract(*mesh, sub);
        }
    }

    Kroma_Node* root = Kroma_Node::Spawn();
    nodes.push_back(root);
    boxes_.push_back({});
    Pack(root, 0, static_cast<int32_t>(triangles.size()));
    BuildSearchData();
}

void Kroma_Tree::Extract(const Mesh& source, int32_t sub) {
    const std::vector<int32_t>& indices = source.subMeshes[static_cast<size_t>(sub)];
    if (indices.size() < 3) return;
    const std::vector<Vector3>& positions = source.vertices;
    const std::vector<Vector2>& uv = source.uv;
    const std::vector<Vector2>& uv2 = source.uv2;
    const size_t vc = positions.size();

    // A paintable mesh needs its first UV set; without one the surface can still be searched, but every hit
    // lands on UV (0, 0).
    if (uv.size() < vc || (!uv2.empty() && uv2.size() < vc)) {
        if (warnedMesh_ != &source) {
            if (uv.empty())
                Log::Warning("Kroma_Tree: " + MeshLabel(source) + " has no first UV set; its hits carry UV (0, 0)");
            else if (uv.size() < vc)
                Log::Warning("Kroma_Tree: " + MeshLabel(source) + " has " + std::to_string(uv.size()) +
                             " first-set UVs for " + std::to_string(vc) + " vertices; the missing ones read as (0, 0)");
            if (!uv2.empty() && uv2.size() < vc)
                Log::Warning("Kroma_Tree: " + MeshLabel(source) + " has " + std::to_string(uv2.size()) +
                             " second-set UVs for " + std::to_string(vc) + " vertices; the missing ones read as (0, 0)");
        }
        warnedMesh_ = &source;
    }
    auto coord = [](const std::vector<Vector2>& set, int32_t i) {
        return static_cast<size_t>(i) < set.size() ? set[static_cast<size_t>(i)] : Vector2{};
    };

    const size_t n = indices.size() / 3;
    triangles.reserve(n);
    for (size_t k = n; k-- > 0;) {
        Kroma_Triangle* t = Kroma_Triangle::Spawn();
        const int32_t a = indices[3 * k], b = indices[3 * k + 1], c = indices[3 * k + 2];
        t->PointA = positions[static_cast<size_t>(a)];
        t->PointB = positions[static_cast<size_t>(b)];
        t->PointC = positions[static_cast<size_t>(c)];
        t->Coord1A = coord(uv, a);
        t->Coord1B = coord(uv, b);
        t->Coord1C = coord(uv, c);
        if (!uv2.empty()) {
            t->Coord2A = coord(uv2, a);
            t->Coord2B = coord(uv2, b);
            t->Coord2C = coord(uv2, c);
        }
        triangles.push_back(t);
    }
}

void Kroma_Tree::Pack(Kroma_Node* node, int32_t min, int32_t max) {
    const size_t self = static_cast<size_t>(nodes.size() - 1);
    node->TriangleIndex = min;
    node->TriangleCount = max - min;
    node->Split = node->TriangleCount > 4;
    if (max > min) {
        Vector3 mn = triangles[static_cast<size_t>(min)]->Min(), mx = triangles[static_cast<size_t>(min)]->Max();
        for (int32_t i = min + 1; i < max; ++i) {
            mn = Vector3::Min(mn, triangles[static_cast<size_t>(i)]->Min());
            mx = Vector3::Max(mx, triangles[static_cast<size_t>(i)]->Max());
        }
        node->Bound = Bounds::FromMinMax(mn, mx);
        boxes_[self] = {mn, mx};
    }
    if (!node->Split) return;

    const int32_t mid = (min + max) / 2;
    SortTriangles(min, max);

    node->PositiveIndex = static_cast<int32_t>(nodes.size());
    Kroma_Node* positive = Kroma_Node::Spawn();
    nodes.push_back(positive);
    boxes_.push_back({});
    Pack(positive, min, mid);

    node->NegativeIndex = static_cast<int32_t>(nodes.size());
    Kroma_Node* negative = Kroma_Node::Spawn();
    nodes.push_back(negative);
    boxes_.push_back({});
    Pack(negative, mid, max);
}

void Kroma_Tree::SortTriangles(int32_t minIndex, int32_t maxIndex) {
    potentials.clear();
    Vector3 mn, mx, sum;
    for (int32_t i = minIndex; i < maxIndex; ++i) {
        Kroma_Triangle* t = triangles[static_cast<size_t>(i)];
        if (i == minIndex) {
            mn = t->Min();
            mx = t->Max();
        } else {
            mn = Vector3::Min(mn, t->Min());
            mx = Vector3::Max(mx, t->Max());
        }
        sum = sum + t->PointA + t->PointB + t->PointC;
        potentials.push_back(t);
    }
    const Vector3 size = mx - mn;
    int axis;
    if (size.x > size.y && size.x > size.z) axis = 0;
    else if (size.y > size.z && size.y > size.x) axis = 1;
    else axis = 2;
    const int32_t count = maxIndex - minIndex;
    const float pivot = count > 0 ? sum[axis] / static_cast<float>(3 * count) : 0.0f;

    for (size_t k = potentials.size(); k-- > 0;) {
        Kroma_Triangle* t = potentials[k];
        const float m = axis == 0 ? t->MidX() : (axis == 1 ? t->MidY() : t->MidZ());
        if (m >= pivot) triangles[static_cast<size_t>(--maxIndex)] = t;
        else triangles[static_cast<size_t>(minIndex++)] = t;
    }
}

namespace {

// Grows a box by a hair relative to its coordinates, so the slab test (which rounds differently from the
// triangle test) never skips a triangle that lies on the box's face.
void Inflate(Vector3& lo, Vector3& hi) {
    for (int a = 0; a < 3; ++a) {
        float l = lo[a], h = hi[a];
        float e = (std::fabs(l) + std::fabs(h) + (h - l)) * 1e-5f + 1e-30f;
        if (!std::isfinite(e)) continue;
        lo[a] = l - e;
        hi[a] = h + e;
    }
}

constexpr float Inf = std::numeric_limits<float>::infinity();

}  // namespace

int32_t Kroma_Tree::AddLeaf(int32_t binary) {
    const Kroma_Node& n = *nodes[static_cast<size_t>(binary)];
    LeafBlock leaf{};
    leaf.first = n.TriangleIndex;
    leaf.count = n.TriangleCount;
    for (int k = 0; k < n.TriangleCount; ++k) {
        const Kroma_Triangle& t = *triangles[static_cast<size_t>(n.TriangleIndex + k)];
        const Vector3 e1 = t.Edge1(), e2 = t.Edge2();
        leaf.ax[k] = t.PointA.x;
        leaf.ay[k] = t.PointA.y;
        leaf.az[k] = t.PointA.z;
        leaf.e1x[k] = e1.x;
        leaf.e1y[k] = e1.y;
        leaf.e1z[k] = e1.z;
        leaf.e2x[k] = e2.x;
        leaf.e2y[k] = e2.y;
        leaf.e2z[k] = e2.z;
    }
    leaves_.push_back(leaf);
    return static_cast<int32_t>(leaves_.size() - 1);
}

// Folds a split binary node and the level below it into one Node4; returns its index.
int32_t Kroma_Tree::Fold(int32_t binary) {
    int32_t entries[4];
    int count = 0;
    const Kroma_Node& n = *nodes[static_cast<size_t>(binary)];
    for (int32_t child : {n.PositiveIndex, n.NegativeIndex}) {
        const Kroma_Node& c = *nodes[static_cast<size_t>(child)];
        if (c.Split) {
            entries[count++] = c.PositiveIndex;
            entries[count++] = c.NegativeIndex;
        } else {
            entries[count++] = child;
        }
    }
    const int32_t self = static_cast<int32_t>(nodes4_.size());
    nodes4_.emplace_back();
    {
        Node4& f = nodes4_.back();
        for (int k = 0; k < 4; ++k) {
            // Unused lanes: an empty box, and masked off by count as well.
            f.lox[k] = f.loy[k] = f.loz[k] = f.elox[k] = f.eloy[k] = f.eloz[k] = Inf;
            f.hix[k] = f.hiy[k] = f.hiz[k] = f.ehix[k] = f.ehiy[k] = f.ehiz[k] = -Inf;
            f.ref[k] = 0;
        }
        f.count = count;
        for (int k = 0; k < count; ++k) {
            const BoxMinMax& b = boxes_[static_cast<size_t>(entries[k])];
            Vector3 lo = b.mn, hi = b.mx;
            f.elox[k] = lo.x, f.eloy[k] = lo.y, f.eloz[k] = lo.z;
            f.ehix[k] = hi.x, f.ehiy[k] = hi.y, f.ehiz[k] = hi.z;
            Inflate(lo, hi);
            f.lox[k] = lo.x, f.loy[k] = lo.y, f.loz[k] = lo.z;
            f.hix[k] = hi.x, f.hiy[k] = hi.y, f.hiz[k] = hi.z;
        }
    }
    for (int k = 0; k < count; ++k) {
        // Recursion grows nodes4_, so write through the index afterwards.
        const int32_t e = entries[k];
        const int32_t ref = nodes[static_cast<size_t>(e)]->Split ? Fold(e) : ~AddLeaf(e);
        nodes4_[static_cast<size_t>(self)].ref[k] = ref;
    }
    return self;
}

void Kroma_Tree::BuildSearchData() {
    nodes4_.clear();
    leaves_.clear();
    nodes4_.reserve(nodes.size() / 3 + 1);
    leaves_.reserve(nodes.size() / 2 + 1);
    if (nodes[0]->Split) {
        Fold(0);
    } else {
        // A single leaf: a root of one child holding it.
        Node4 root;
        for (int k = 0; k < 4; ++k) {
            root.lox[k] = root.loy[k] = root.loz[k] = root.elox[k] = root.eloy[k] = root.eloz[k] = Inf;
            root.hix[k] = root.hiy[k] = root.hiz[k] = root.ehix[k] = root.ehiy[k] = root.ehiz[k] = -Inf;
            root.ref[k] = 0;
        }
        Vector3 lo = boxes_[0].mn, hi = boxes_[0].mx;
        root.elox[0] = lo.x, root.eloy[0] = lo.y, root.eloz[0] = lo.z;
        root.ehix[0] = hi.x, root.ehiy[0] = hi.y, root.ehiz[0] = hi.z;
        Inflate(lo, hi);
        root.lox[0] = lo.x, root.loy[0] = lo.y, root.loz[0] = lo.z;
        root.hix[0] = hi.x, root.hiy[0] = hi.y, root.hiz[0] = hi.z;
        root.count = 1;
        nodes4_.push_back(root);
        nodes4_[0].ref[0] = ~AddLeaf(0);
    }
    nearReady_ = false;
}

void Kroma_Tree::EnsureNear() {
    if (nearReady_) return;
    near_.resize(triangles.size());
    for (size_t i = 0; i < triangles.size(); ++i) {
        const Kroma_Triangle& t = *triangles[i];
        near_[i] = {t.PointA, t.PointB, t.PointC, kroma_tri::Flatten(t.PointA, t.PointB, t.PointC)};
    }
    nearReady_ = true;
}

void Kroma_Tree::Clear() {
    mesh = nullptr;
    vertexCount = 0;
    subMeshIndex = 0;
    for (size_t i = triangles.size(); i-- > 0;) Kroma_Triangle::Despawn(triangles[i]);
    for (size_t i = nodes.size(); i-- > 0;) Kroma_Node::Despawn(nodes[i]);
    triangles.clear();
    nodes.clear();
    boxes_.clear();
    nodes4_.clear();
    leaves_.clear();
    near_.clear();
    nearReady_ = false;
}

// ---- results ----

void Kroma_Tree::ClearResults() {
    for (size_t i = results.size(); i-- > 0;) Kroma_Result::Despawn(results[i]);
    results.clear();
    potentials.clear();
}

Kroma_Result* Kroma_Tree::GetResult(Kroma_Triangle* triangle, Vector3 weights, float distance01) {
    ClearResults();
    AddToResults(triangle, weights, distance01);
    return results[0];
}

void Kroma_Tree::AddToResults(Kroma_Triangle* triangle, Vector3 weights, float distance01) {
    Kroma_Result* r = Kroma_Result::Spawn();
    r->Triangle = triangle;
    r->Weights = weights;
    r->Distance01 = distance01;
    results.push_back(r);
}

// ---- traversal ----

namespace {

// Which of a node's four child boxes the segment start + t*d, t in [0, 1], touches (bit k for child k).
// A direction component too small to matter is treated as parallel: its +inf reciprocal turns the slab into a
// plain "inside or not" test; a NaN from the start lying exactly on such a slab's face constrains nothing.
struct SegmentProbe {
    Vector3 start, inv;
    explicit SegmentProbe(Vector3 s, Vector3 d) : start(s) {
        for (int a = 0; a < 3; ++a) inv[a] = std::fabs(d[a]) < 1e-30f ? Inf : 1.0f / d[a];
    }
};

#if defined(__SSE2__)
inline __m128 NanTo(__m128 v, __m128 replacement) {
    __m128 ordered = _mm_cmpord_ps(v, v);
    return _mm_or_ps(_mm_and_ps(ordered, v), _mm_andnot_ps(ordered, replacement));
}
inline void Slab(const float* lo, const float* hi, float s, float inv, __m128& tn, __m128& tf) {
    const __m128 vs = _mm_set1_ps(s), vi = _mm_set1_ps(inv);
    __m128 t0 = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(lo), vs), vi);
    __m128 t1 = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(hi), vs), vi);
    t0 = NanTo(t0, _mm_set1_ps(-Inf));
    t1 = NanTo(t1, _mm_set1_ps(Inf));
    tn = _mm_max_ps(tn, _mm_min_ps(t0, t1));
    tf = _mm_min_ps(tf, _mm_max_ps(t0, t1));
}
#endif

}  // namespace

// Calls fn(leaf) for every leaf whose box the segment start..start+d touches, in list order.
template <class Fn>
void Kroma_Tree::VisitSegment(Vector3 start, Vector3 d, Fn&& fn) const {
    const SegmentProbe probe(start, d);
    int32_t stack[4 * MaxDepth];
    int sp = 0;
    stack[sp++] = 0;
    while (sp > 0) {
        const int32_t ref = stack[--sp];
        if (ref < 0) {
            fn(leaves_[static_cast<size_t>(~ref)]);
            continue;
        }
        const Node4& n = nodes4_[static_cast<size_t>(ref)];
        int mask;
#if defined(__SSE2__)
        __m128 tn = _mm_setzero_ps(), tf = _mm_set1_ps(1.0f);
        Slab(n.lox, n.hix, probe.start.x, probe.inv.x, tn, tf);
        Slab(n.loy, n.hiy, probe.start.y, probe.inv.y, tn, tf);
        Slab(n.loz, n.hiz, probe.start.z, probe.inv.z, tn, tf);
        mask = _mm_movemask_ps(_mm_cmple_ps(tn, tf));
#else
        mask = 0;
        for (int k = 0; k < 4; ++k) {
            float tn = 0.0f, tf = 1.0f;
            const float lo[3] = {n.lox[k], n.loy[k], n.loz[k]}, hi[3] = {n.hix[k], n.hiy[k], n.hiz[k]};
            for (int a = 0; a < 3; ++a) {
                float t0 = (lo[a] - probe.start[a]) * probe.inv[a], t1 = (hi[a] - probe.start[a]) * probe.inv[a];
                if (std::isnan(t0)) t0 = -Inf;
                if (std::isnan(t1)) t1 = Inf;
                tn = std::max(tn, std::min(t0, t1));
                tf = std::min(tf, std::max(t0, t1));
            }
            if (tn <= tf) mask |= 1 << k;
        }
#endif
        mask &= (1 << n.count) - 1;
        // Pushed last-first so the first child comes off the stack first.
        for (int k = n.count; k-- > 0;)
            if (mask & (1 << k)) stack[sp++] = n.ref[k];
    }
}

// Calls fn(first, count) for every leaf whose exact box is nearer to the point than the radius (squared
// distance strictly below sqrRadius), in list order.
template <class Fn>
void Kroma_Tree::VisitSphere(Vector3 point, float sqrRadius, Fn&& fn) const {
    int32_t stack[4 * MaxDepth];
    int sp = 0;
    stack[sp++] = 0;
    while (sp > 0) {
        const int32_t ref = stack[--sp];
        if (ref < 0) {
            const LeafBlock& leaf = leaves_[static_cast<size_t>(~ref)];
            fn(leaf.first, leaf.count);
            continue;
        }
        const Node4& n = nodes4_[static_cast<size_t>(ref)];
        int mask = 0;
        for (int k = 0; k < n.count; ++k) {
            const float lo[3] = {n.elox[k], n.eloy[k], n.eloz[k]}, hi[3] = {n.ehix[k], n.ehiy[k], n.ehiz[k]};
            float d2 = 0.0f;
            for (int a = 0; a < 3; ++a) {
                const float p = point[a];
                const float e = p < lo[a] ? lo[a] - p : (p > hi[a] ? p - hi[a] : 0.0f);
                d2 += e * e;
            }
            if (d2 < sqrRadius) mask |= 1 << k;
        }
        for (int k = n.count; k-- > 0;)
            if (mask & (1 << k)) stack[sp++] = n.ref[k];
    }
}

namespace {

// The segment test on a leaf's (up to) four triangles at once; bit k set for a hit on lane k, with its
// u, v and s. Per lane these are the scalar test's operations in the scalar test's order, so a lane reports
// exactly what Kroma_Helper::IntersectBarycentric would.
template <class Leaf>
inline int LeafHits(const Leaf& L, Vector3 start, Vector3 d, float* u, float* v, float* s) {
#if defined(__SSE2__)
    const __m128 dx = _mm_set1_ps(d.x), dy = _mm_set1_ps(d.y), dz = _mm_set1_ps(d.z);
    const __m128 e1x = _mm_loadu_ps(L.e1x), e1y = _mm_loadu_ps(L.e1y), e1z = _mm_loadu_ps(L.e1z);
    const __m128 e2x = _mm_loadu_ps(L.e2x), e2y = _mm_loadu_ps(L.e2y), e2z = _mm_loadu_ps(L.e2z);
    // p = d x e2
    const __m128 px = _mm_sub_ps(_mm_mul_ps(dy, e2z), _mm_mul_ps(dz, e2y));
    const __m128 py = _mm_sub_ps(_mm_mul_ps(dz, e2x), _mm_mul_ps(dx, e2z));
    const __m128 pz = _mm_sub_ps(_mm_mul_ps(dx, e2y), _mm_mul_ps(dy, e2x));
    const __m128 det = _mm_add_ps(_mm_add_ps(_mm_mul_ps(e1x, px), _mm_mul_ps(e1y, py)), _mm_mul_ps(e1z, pz));
    const __m128 tiny = _mm_set1_ps(kroma_tri::Tiny), minusTiny = _mm_set1_ps(-kroma_tri::Tiny), one = _mm_set1_ps(1.0f);
    const __m128 absDet = _mm_andnot_ps(_mm_set1_ps(-0.0f), det);
    __m128 fail = _mm_cmplt_ps(absDet, tiny);
    const __m128 inv = _mm_div_ps(one, det);
    // t = start - a
    const __m128 tx = _mm_sub_ps(_mm_set1_ps(start.x), _mm_loadu_ps(L.ax));
    const __m128 ty = _mm_sub_ps(_mm_set1_ps(start.y), _mm_loadu_ps(L.ay));
    const __m128 tz = _mm_sub_ps(_mm_set1_ps(start.z), _mm_loadu_ps(L.az));
    const __m128 vu = _mm_mul_ps(inv, _mm_add_ps(_mm_add_ps(_mm_mul_ps(tx, px), _mm_mul_ps(ty, py)), _mm_mul_ps(tz, pz)));
    fail = _mm_or_ps(fail, _mm_or_ps(_mm_cmplt_ps(vu, minusTiny), _mm_cmpgt_ps(vu, one)));
    // q = t x e1
    const __m128 qx = _mm_sub_ps(_mm_mul_ps(ty, e1z), _mm_mul_ps(tz, e1y));
    const __m128 qy = _mm_sub_ps(_mm_mul_ps(tz, e1x), _mm_mul_ps(tx, e1z));
    const __m128 qz = _mm_sub_ps(_mm_mul_ps(tx, e1y), _mm_mul_ps(ty, e1x));
    const __m128 vv = _mm_mul_ps(inv, _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, qx), _mm_mul_ps(dy, qy)), _mm_mul_ps(dz, qz)));
    fail = _mm_or_ps(fail, _mm_or_ps(_mm_cmplt_ps(vv, minusTiny), _mm_cmpgt_ps(_mm_add_ps(vu, vv), one)));
    const __m128 vs = _mm_mul_ps(inv, _mm_add_ps(_mm_add_ps(_mm_mul_ps(e2x, qx), _mm_mul_ps(e2y, qy)), _mm_mul_ps(e2z, qz)));
    const __m128 inRange = _mm_and_ps(_mm_cmpge_ps(vs, _mm_setzero_ps()), _mm_cmple_ps(vs, one));
    const int mask = _mm_movemask_ps(_mm_andnot_ps(fail, inRange)) & ((1 << L.count) - 1);
    if (mask) {
        _mm_storeu_ps(u, vu);
        _mm_storeu_ps(v, vv);
        _mm_storeu_ps(s, vs);
    }
    return mask;
#else
    int mask = 0;
    for (int k = 0; k < L.count; ++k) {
        Vector3 w;
        if (kroma_tri::IntersectSegmentDir(start, d, {L.ax[k], L.ay[k], L.az[k]}, {L.e1x[k], L.e1y[k], L.e1z[k]},
                                           {L.e2x[k], L.e2y[k], L.e2z[k]}, w, s[k])) {
            u[k] = w.y;
            v[k] = w.z;
            mask |= 1 << k;
        }
    }
    return mask;
#endif
}

// The weights the scalar test gives for a hit at (u, v).
inline Vector3 HitWeights(float u, float v) { return {1.0f - u - v, u, v}; }

}  // namespace

// ---- searches ----

Kroma_Result* Kroma_Tree::FindBetweenNearest(Vector3 startPoint, Vector3 endPoint) {
    ClearResults();
    if (!IsReady()) return nullptr;
    const Vector3 d = endPoint - startPoint;
    int32_t best = -1;
    float bestS = 0.0f, bestU = 0.0f, bestV = 0.0f;
    VisitSegment(startPoint, d, [&](const LeafBlock& leaf) {
        float u[4], v[4], s[4];
        int mask = LeafHits(leaf, startPoint, d, u, v, s);
        for (int k = 0; mask; ++k, mask >>= 1) {
            // Later entries win ties: the same pick as a last-to-first scan that only takes strictly nearer hits.
            if ((mask & 1) && (best < 0 || s[k] <= bestS)) {
                best = leaf.first + k;
                bestS = s[k];
                bestU = u[k];
                bestV = v[k];
            }
        }
    });
    if (best < 0) return nullptr;
    return GetResult(triangles[static_cast<size_t>(best)], HitWeights(bestU, bestV), bestS);
}

const std::vector<Kroma_Result*>& Kroma_Tree::FindBetweenAll(Vector3 startPoint, Vector3 endPoint) {
    ClearResults();
    if (!IsReady()) return results;
    const Vector3 d = endPoint - startPoint;
    VisitSegment(startPoint, d, [&](const LeafBlock& leaf) {
        float u[4], v[4], s[4];
        int mask = LeafHits(leaf, startPoint, d, u, v, s);
        for (int k = 0; mask; ++k, mask >>= 1)
            if (mask & 1) AddToResults(triangles[static_cast<size_t>(leaf.first + k)], HitWeights(u[k], v[k]), s[k]);
    });
    return results;
}

Kroma_Result* Kroma_Tree::FindNearest(Vector3 point, float maxDistance) {
    ClearResults();
    if (!IsReady() || !(maxDistance > 0.0f)) return nullptr;
    EnsureNear();
    const float D = maxDistance * maxDistance;
    int32_t best = -1;
    float bestD2 = D;
    Vector3 bestW;
    VisitSphere(point, D, [&](int32_t first, int32_t count) {
        for (int32_t i = first; i < first + count; ++i) {
            const NearTriangle& t = near_[static_cast<size_t>(i)];
            Vector3 w;
            float d2 = kroma_tri::Closest(point, t.a, t.b, t.c, t.flat, w);
            // Earlier entries win ties: the same pick as a last-to-first scan that takes every d2 <= best.
            if (best < 0 ? d2 <= bestD2 : d2 < bestD2) {
                best = i;
                bestD2 = d2;
                bestW = w;
            }
        }
    });
    if (best < 0) return nullptr;
    return GetResult(triangles[static_cast<size_t>(best)], bestW, std::sqrt(bestD2) / maxDistance);
}

Kroma_Result* Kroma_Tree::FindPerpendicularNearest(Vector3 point, float maxDistance) {
    ClearResults();
    if (!IsReady() || !(maxDistance > 0.0f)) return nullptr;
    EnsureNear();
    const float D = maxDistance * maxDistance;
    int32_t best = -1;
    float bestD2 = D;
    Vector3 bestW;
    VisitSphere(point, D, [&](int32_t first, int32_t count) {
        for (int32_t i = first; i < first + count; ++i) {
            const NearTriangle& t = near_[static_cast<size_t>(i)];
            Vector3 w;
            float d2 = 0.0f;
            if (!kroma_tri::ClosestInside(point, t.a, t.b, t.c, t.flat, w, d2))
                continue;
            if (best < 0 ? d2 <= bestD2 : d2 < bestD2) {
                best = i;
                bestD2 = d2;
                bestW = w;
            }
        }
    });
    if (best < 0) return nullptr;
    return GetResult(triangles[static_cast<size_t>(best)], bestW, std::sqrt(bestD2) / maxDistance);
}

const std::vector<Kroma_Result*>& Kroma_Tree::FindPerpendicularAll(Vector3 point, float maxDistance) {
    ClearResults();
    if (!IsReady() || !(maxDistance > 0.0f)) return results;
    EnsureNear();
    const float D = maxDistance * maxDistance;
    VisitSphere(point, D, [&](int32_t first, int32_t count) {
        for (int32_t i = first; i < first + count; ++i) {
            const NearTriangle& t = near_[static_cast<size_t>(i)];
            Vector3 w;
            float d2 = 0.0f;
            if (kroma_tri::ClosestInside(point, t.a, t.b, t.c, t.flat, w, d2) &&
                d2 <= D)
                AddToResults(triangles[static_cast<size_t>(i)], w, std::sqrt(d2) / maxDistance);
        }
    });
    return results;
}

}  // namespace lip
