#include "painting/Kroma_Tree.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "painting/Kroma_Exception.h"
#include "painting/Kroma_Helper.h"
#include "platform/core/Log.h"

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

// A triangle's corners next to its pointer, so the build's passes read memory in order.
struct PackRef {
    Vector3 a, b, c;
    Kroma_Triangle* t;
    Vector3 Min() const { return Vector3::Min(Vector3::Min(a, b), c); }
    Vector3 Max() const { return Vector3::Max(Vector3::Max(a, b), c); }
};
// Build scratch, kept across builds like `potentials`.
std::vector<PackRef>& PackRefs() {
    static std::vector<PackRef> refs;
    return refs;
}
std::vector<PackRef>& PackSwap() {
    static std::vector<PackRef> swap;
    return swap;
}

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

    // Pack and SortTriangles shuffle a flat copy of the corners, not the scattered pooled triangles; the list
    // takes the final order once at the end.
    std::vector<PackRef>& refs = PackRefs();
    const size_t n = triangles.size();
    refs.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const Kroma_Triangle* t = triangles[i];
        refs[i] = {t->PointA, t->PointB, t->PointC, triangles[i]};
    }
    PackSwap().resize(n);
    // A halving tree over n > 4 triangles has fewer than n nodes.
    nodes.reserve(n + 1);
    boxes_.reserve(n + 1);

    Kroma_Node* root = Kroma_Node::Spawn();
    nodes.push_back(root);
    boxes_.push_back({});
    leafOf_.assign(n, 0);
    Pack(root, 0, static_cast<int32_t>(n));
    for (size_t i = 0; i < n; ++i) triangles[i] = refs[i].t;
    BuildSearchData();
}

void Kroma_Tree::SetMesh(GameObject* gameObject, int32_t newSubMeshIndex, bool forceUpdate) {
    std::shared_ptr<Mesh> baked;
    std::shared_ptr<Mesh> found = Kroma_Helper::GetMesh(gameObject, baked);
    if (baked) {
        Kroma_Helper::DestroyMesh(baked);
        throw Kroma_Exception(
            "Kroma_Tree cannot manage baked meshes, call SetMesh with the Mesh directly to use animated meshes");
    }
    SetMesh(std::shared_ptr<const Mesh>(std::move(found)), newSubMeshIndex, forceUpdate);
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
    if (uv.size() < vc || uv2.size() < vc) {
        if (warnedMesh_ != &source) {
            if (uv.empty())
                Log::Warning("Kroma_Tree: " + MeshLabel(source) + " has no first UV set; its hits carry UV (0, 0)");
            else if (uv.size() < vc)
                Log::Warning("Kroma_Tree: " + MeshLabel(source) + " has " + std::to_string(uv.size()) +
                             " first-set UVs for " + std::to_string(vc) + " vertices; the missing ones read as (0, 0)");
            if (uv2.empty())
                Log::Warning("Kroma_Tree: " + MeshLabel(source) + " has no second UV set; its hits carry UV2 (0, 0)");
            else if (uv2.size() < vc)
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
        // Pooled triangles keep their last mesh's values, so every corner is written.
        t->Coord2A = coord(uv2, a);
        t->Coord2B = coord(uv2, b);
        t->Coord2C = coord(uv2, c);
        triangles.push_back(t);
    }
}

void Kroma_Tree::Pack(Kroma_Node* node, int32_t min, int32_t max) {
    const PackRef* refs = PackRefs().data();
    const size_t self = static_cast<size_t>(nodes.size() - 1);
    node->TriangleIndex = min;
    node->TriangleCount = max - min;
    node->Split = node->TriangleCount > 4;
    if (max > min) {
        Vector3 mn = refs[min].Min(), mx = refs[min].Max();
        for (int32_t i = min + 1; i < max; ++i) {
            mn = Vector3::Min(mn, refs[i].Min());
            mx = Vector3::Max(mx, refs[i].Max());
        }
        node->Bound = Bounds::FromMinMax(mn, mx);
        boxes_[self] = {mn, mx};
    }
    if (!node->Split) {
        for (int32_t i = min; i < max; ++i) leafOf_[static_cast<size_t>(i)] = static_cast<int32_t>(self);
        return;
    }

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

// Works on the build's flat copy (see SetMesh).
void Kroma_Tree::SortTriangles(int32_t minIndex, int32_t maxIndex) {
    PackRef* refs = PackRefs().data();
    PackRef* held = PackSwap().data();
    Vector3 mn, mx, sum;
    for (int32_t i = minIndex; i < maxIndex; ++i) {
        const PackRef& t = refs[i];
        if (i == minIndex) {
            mn = t.Min();
            mx = t.Max();
        } else {
            mn = Vector3::Min(mn, t.Min());
            mx = Vector3::Max(mx, t.Max());
        }
        sum = sum + t.a + t.b + t.c;
        held[i] = t;
    }
    const Vector3 size = mx - mn;
    int axis;
    if (size.x > size.y && size.x > size.z) axis = 0;
    else if (size.y > size.z && size.y > size.x) axis = 1;
    else axis = 2;
    const int32_t count = maxIndex - minIndex;
    const float pivot = count > 0 ? sum[axis] / static_cast<float>(3 * count) : 0.0f;

    const int32_t first = minIndex;
    for (int32_t k = maxIndex; k-- > first;) {
        const PackRef& t = held[k];
        const float m = (t.a[axis] + t.b[axis] + t.c[axis]) / 3.0f;
        if (m >= pivot) refs[--maxIndex] = t;
        else refs[minIndex++] = t;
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

// Half the surface area, the cost weight of a box; NaN and infinities make it unusable, and such splits lose.
float HalfArea(Vector3 mn, Vector3 mx) {
    const Vector3 e = mx - mn;
    return e.x * e.y + e.y * e.z + e.z * e.x;
}

constexpr int Bins = 32;
// Past this depth the search hierarchy halves by count, so even a pathological mesh stays shallow.
constexpr int CostSplitDepth = 40;

}  // namespace

int32_t Kroma_Tree::BuildSearchNode(int32_t first, int32_t count, int depth) {
    const int32_t self = static_cast<int32_t>(build_.size());
    build_.push_back({});
    BuildRef* refs = refs_.data() + first;
    // The node's box and the spread of its triangles' centres, in one pass.
    Vector3 mn = refs[0].mn, mx = refs[0].mx, cmn = refs[0].mid, cmx = refs[0].mid;
    for (int32_t k = 1; k < count; ++k) {
        mn = Vector3::Min(mn, refs[k].mn);
        mx = Vector3::Max(mx, refs[k].mx);
        cmn = Vector3::Min(cmn, refs[k].mid);
        cmx = Vector3::Max(cmx, refs[k].mid);
    }
    build_[static_cast<size_t>(self)] = {{mn, mx}, -1, -1, first, count};
    if (count <= 4) return self;

    int32_t half = count / 2;
    const Vector3 spread = cmx - cmn;
    const int axis = spread.x >= spread.y && spread.x >= spread.z ? 0 : (spread.y >= spread.z ? 1 : 2);
    const float width = spread[axis];
    if (depth < CostSplitDepth && std::isfinite(width) && width > 0.0f) {
        // Binned surface-area split along the widest spread of triangle centres.
        // Small nodes get fewer bins: there the sweep over empty bins would cost more than the binning.
        const int bins = std::min(Bins, std::max(8, static_cast<int>(count)));
        const float scale = static_cast<float>(bins) / width, lo = cmn[axis];
        auto binOf = [&](const BuildRef& r) {
            const float f = (r.mid[axis] - lo) * scale;
            return f > 0.0f ? (f < static_cast<float>(bins - 1) ? static_cast<int>(f) : bins - 1) : 0;
        };
        int n[Bins] = {};
        Vector3 bmn[Bins], bmx[Bins];
        for (int b = 0; b < bins; ++b) bmn[b] = {Inf, Inf, Inf}, bmx[b] = {-Inf, -Inf, -Inf};
        for (int32_t k = 0; k < count; ++k) {
            const int b = binOf(refs[k]);
            ++n[b];
            bmn[b] = Vector3::Min(bmn[b], refs[k].mn);
            bmx[b] = Vector3::Max(bmx[b], refs[k].mx);
        }
        float rightArea[Bins];
        int rightCount[Bins];
        Vector3 rmn{Inf, Inf, Inf}, rmx{-Inf, -Inf, -Inf};
        int rc = 0;
        for (int b = bins - 1; b > 0; --b) {
            rmn = Vector3::Min(rmn, bmn[b]);
            rmx = Vector3::Max(rmx, bmx[b]);
            rc += n[b];
            rightArea[b] = HalfArea(rmn, rmx);
            rightCount[b] = rc;
        }
        Vector3 lmn{Inf, Inf, Inf}, lmx{-Inf, -Inf, -Inf};
        int lc = 0, bestSplit = -1;
        float bestCost = Inf;
        for (int b = 1; b < bins; ++b) {
            lmn = Vector3::Min(lmn, bmn[b - 1]);
            lmx = Vector3::Max(lmx, bmx[b - 1]);
            lc += n[b - 1];
            if (lc == 0 || rightCount[b] == 0) continue;
            const float cost =
                HalfArea(lmn, lmx) * static_cast<float>(lc) + rightArea[b] * static_cast<float>(rightCount[b]);
            if (cost < bestCost) {
                bestCost = cost;
                bestSplit = b;
            }
        }
        if (bestSplit > 0) {
            BuildRef* cut = std::partition(refs, refs + count, [&](const BuildRef& r) { return binOf(r) < bestSplit; });
            half = static_cast<int32_t>(cut - refs);
        }
    }
    if (half <= 0 || half >= count) half = count / 2;

    const int32_t left = BuildSearchNode(first, half, depth + 1);
    const int32_t right = BuildSearchNode(first + half, count - half, depth + 1);
    build_[static_cast<size_t>(self)].left = left;
    build_[static_cast<size_t>(self)].right = right;
    return self;
}

namespace {

// Fills a Node8's lanes from the boxes of the given search nodes, grown. Unused lanes get an empty box (and are
// masked off by count as well) and no child.
template <class Node, class Build>
void SetLanes(Node& f, const Build& build, const int32_t* entries, int count) {
    for (int k = 0; k < static_cast<int>(std::size(f.ref)); ++k) {
        f.lox[k] = f.loy[k] = f.loz[k] = Inf;
        f.hix[k] = f.hiy[k] = f.hiz[k] = -Inf;
        f.ref[k] = 0;
    }
    f.count = count;
    for (int k = 0; k < count; ++k) {
        Vector3 lo = build[static_cast<size_t>(entries[k])].box.mn, hi = build[static_cast<size_t>(entries[k])].box.mx;
        Inflate(lo, hi);
        // An axis spoilt by a NaN corner constrains nothing, so no slab test ever meets a NaN bound.
        for (int a = 0; a < 3; ++a)
            if (std::isnan(lo[a]) || std::isnan(hi[a])) lo[a] = -Inf, hi[a] = Inf;
        f.lox[k] = lo.x, f.loy[k] = lo.y, f.loz[k] = lo.z;
        f.hix[k] = hi.x, f.hiy[k] = hi.y, f.hiz[k] = hi.z;
    }
}

}  // namespace

int32_t Kroma_Tree::AddLeaf(int32_t node) {
    const SearchNode& n = build_[static_cast<size_t>(node)];
    LeafBlock leaf{};
    leaf.first = n.first;
    leaf.count = n.count;
    for (int k = 0; k < n.count; ++k) {
        leaf.index[k] = order_[static_cast<size_t>(n.first + k)];
        const PackRef& t = PackRefs()[static_cast<size_t>(leaf.index[k])];
        const Vector3 e1 = t.b - t.a, e2 = t.c - t.a;
        leaf.ax[k] = t.a.x;
        leaf.ay[k] = t.a.y;
        leaf.az[k] = t.a.z;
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

// Folds a split search node and the levels below it into one Node8: its two children, then again and again the
// split child of largest area is replaced by its own two, until eight are gathered or only leaves are left.
// Returns the node's index.
int32_t Kroma_Tree::Fold(int32_t node) {
    int32_t entries[Wide];
    const SearchNode& n = build_[static_cast<size_t>(node)];
    entries[0] = n.left;
    entries[1] = n.right;
    int count = 2;
    while (count < Wide) {
        int widest = -1;
        float widestArea = -1.0f;
        for (int k = 0; k < count; ++k) {
            const SearchNode& c = build_[static_cast<size_t>(entries[k])];
            if (c.left < 0) continue;
            const float area = HalfArea(c.box.mn, c.box.mx);
            // A NaN area still gets opened, after the rest.
            const float rank = std::isnan(area) ? 0.0f : area;
            if (widest < 0 || rank > widestArea) {
                widest = k;
                widestArea = rank;
            }
        }
        if (widest < 0) break;
        const SearchNode& c = build_[static_cast<size_t>(entries[widest])];
        entries[widest] = c.left;
        entries[count++] = c.right;
    }
    const int32_t self = static_cast<int32_t>(nodes8_.size());
    nodes8_.emplace_back();
    SetLanes(nodes8_.back(), build_, entries, count);
    for (int k = 0; k < count; ++k) {
        // Recursion grows nodes8_, so write through the index afterwards.
        const int32_t e = entries[k];
        const int32_t ref = build_[static_cast<size_t>(e)].left >= 0 ? Fold(e) : ~AddLeaf(e);
        nodes8_[static_cast<size_t>(self)].ref[k] = ref;
    }
    return self;
}

void Kroma_Tree::BuildSearchData() {
    nodes8_.clear();
    leaves_.clear();
    build_.clear();
    const int32_t n = static_cast<int32_t>(triangles.size());
    refs_.resize(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        // The halving pass left the corners in list order in its flat copy.
        const PackRef& t = PackRefs()[static_cast<size_t>(i)];
        refs_[static_cast<size_t>(i)] = {
            t.Min(), t.Max(), {(t.a.x + t.b.x + t.c.x) / 3.0f, (t.a.y + t.b.y + t.c.y) / 3.0f, (t.a.z + t.b.z + t.c.z) / 3.0f}, i};
    }
    order_.clear();
    if (n == 0) {
        nodes8_.emplace_back();
        SetLanes(nodes8_.back(), build_, nullptr, 0);
    } else {
        build_.reserve(static_cast<size_t>(n / 2 + 1));
        nodes8_.reserve(static_cast<size_t>(n / 6 + 1));
        leaves_.reserve(static_cast<size_t>(n / 3 + 1));
        BuildSearchNode(0, n, 0);
        order_.resize(static_cast<size_t>(n));
        for (int32_t k = 0; k < n; ++k) order_[static_cast<size_t>(k)] = refs_[static_cast<size_t>(k)].index;
        if (build_[0].left >= 0) {
            Fold(0);
        } else {
            // A single leaf: a root of one child holding it.
            const int32_t only = 0;
            nodes8_.emplace_back();
            SetLanes(nodes8_.back(), build_, &only, 1);
            nodes8_[0].ref[0] = ~AddLeaf(0);
        }
    }
    build_.clear();
    refs_.clear();
    nearReady_ = false;
}

void Kroma_Tree::EnsureNear() {
    if (nearReady_) return;
    near_.resize(order_.size());
    for (size_t k = 0; k < order_.size(); ++k) {
        const Kroma_Triangle& t = *triangles[static_cast<size_t>(order_[k])];
        near_[k] = {t.PointA, t.PointB, t.PointC, kroma_tri::Flatten(t.PointA, t.PointB, t.PointC)};
    }
    nearReady_ = true;
}

bool Kroma_Tree::WithinLeafBox(int32_t i, Vector3 point, float sqrRadius) const {
    const BoxMinMax& b = boxes_[static_cast<size_t>(leafOf_[static_cast<size_t>(i)])];
    float d2 = 0.0f;
    for (int a = 0; a < 3; ++a) {
        const float p = point[a], lo = b.mn[a], hi = b.mx[a];
        const float e = p < lo ? lo - p : (p > hi ? p - hi : 0.0f);
        d2 += e * e;
    }
    return d2 < sqrRadius;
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
    leafOf_.clear();
    order_.clear();
    nodes8_.clear();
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

// A direction component too small to matter gets a huge finite reciprocal rather than an infinite one: the slab
// then reads as "is the start inside it" (face included), give or take 1e-30, and never produces 0 * inf. With
// a finite start no slab parameter can then be NaN, since the boxes hold no NaN, and the test skips the NaN
// repair; only a non-finite start needs it.
struct SegmentProbe {
    Vector3 start, inv;
    bool plain = true;
    explicit SegmentProbe(Vector3 s, Vector3 d) : start(s) {
        for (int a = 0; a < 3; ++a) {
            inv[a] = std::fabs(d[a]) < 1e-30f ? std::copysign(1e30f, d[a]) : 1.0f / d[a];
            plain = plain && std::isfinite(inv[a]) && std::isfinite(s[a]);
        }
    }
};

#if defined(__SSE2__)
inline __m128 NanTo(__m128 v, __m128 replacement) {
    __m128 ordered = _mm_cmpord_ps(v, v);
    return _mm_or_ps(_mm_and_ps(ordered, v), _mm_andnot_ps(ordered, replacement));
}
// One axis of the slab test for a start that is not finite: NaN parameters constrain nothing.
inline void RepairedSlab(const float* lo, const float* hi, float s, float inv, __m128& tn, __m128& tf) {
    const __m128 vs = _mm_set1_ps(s), vi = _mm_set1_ps(inv);
    const __m128 t0 = NanTo(_mm_mul_ps(_mm_sub_ps(_mm_load_ps(lo), vs), vi), _mm_set1_ps(-Inf));
    const __m128 t1 = NanTo(_mm_mul_ps(_mm_sub_ps(_mm_load_ps(hi), vs), vi), _mm_set1_ps(Inf));
    tn = _mm_max_ps(tn, _mm_min_ps(t0, t1));
    tf = _mm_min_ps(tf, _mm_max_ps(t0, t1));
}
#endif

// Pruning slack: a box is dropped only when its bound exceeds the best so far by more than this fraction, on
// top of the grown boxes, so a triangle that could tie the best is always still looked at.
constexpr float PruneSlack = 1.0f + 1.0f / 65536.0f;

// Entry parameters of the segment into a node's boxes; bit k of the answer for a box it enters no later than
// `limit` (and not before 0). Four lanes at a time.
template <class Node>
[[gnu::always_inline]] inline int SegmentLanes(const Node& n, const SegmentProbe& probe, float limit, float* entry) {
    constexpr int lanes = static_cast<int>(std::size(Node{}.ref));
#if defined(__SSE2__)
    int mask = 0;
    for (int g = 0; g < lanes; g += 4) {
        __m128 tn = _mm_setzero_ps(), tf = _mm_set1_ps(limit);
        if (probe.plain) {
            // No NaN can arise, and the near face of each slab is known from the direction's sign: the same
            // products as the two-sided test, without sorting them.
            auto axis = [&](const float* lo, const float* hi, float st, float inv) {
                const __m128 vs = _mm_set1_ps(st), vi = _mm_set1_ps(inv);
                const __m128 t0 = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(lo + g), vs), vi);
                const __m128 t1 = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(hi + g), vs), vi);
                if (std::signbit(inv)) {
                    tn = _mm_max_ps(tn, t1);
                    tf = _mm_min_ps(tf, t0);
                } else {
                    tn = _mm_max_ps(tn, t0);
                    tf = _mm_min_ps(tf, t1);
                }
            };
            axis(n.lox, n.hix, probe.start.x, probe.inv.x);
            axis(n.loy, n.hiy, probe.start.y, probe.inv.y);
            axis(n.loz, n.hiz, probe.start.z, probe.inv.z);
        } else {
            RepairedSlab(n.lox + g, n.hix + g, probe.start.x, probe.inv.x, tn, tf);
            RepairedSlab(n.loy + g, n.hiy + g, probe.start.y, probe.inv.y, tn, tf);
            RepairedSlab(n.loz + g, n.hiz + g, probe.start.z, probe.inv.z, tn, tf);
        }
        _mm_storeu_ps(entry + g, tn);
        mask |= _mm_movemask_ps(_mm_cmple_ps(tn, tf)) << g;
    }
    return mask & ((1 << n.count) - 1);
#else
    int mask = 0;
    for (int k = 0; k < n.count; ++k) {
        float tn = 0.0f, tf = limit;
        const float lo[3] = {n.lox[k], n.loy[k], n.loz[k]}, hi[3] = {n.hix[k], n.hiy[k], n.hiz[k]};
        for (int a = 0; a < 3; ++a) {
            float t0 = (lo[a] - probe.start[a]) * probe.inv[a], t1 = (hi[a] - probe.start[a]) * probe.inv[a];
            if (std::isnan(t0)) t0 = -Inf;
            if (std::isnan(t1)) t1 = Inf;
            tn = std::max(tn, std::min(t0, t1));
            tf = std::min(tf, std::max(t0, t1));
        }
        entry[k] = tn;
        if (tn <= tf) mask |= 1 << k;
    }
    (void)lanes;
    return mask;
#endif
}

// Squared distances from the point to a node's boxes; bit k of the answer for one no farther than limit.
template <class Node>
[[gnu::always_inline]] inline int SphereLanes(const Node& n, Vector3 p, float limit, float* out) {
    constexpr int lanes = static_cast<int>(std::size(Node{}.ref));
#if defined(__SSE2__)
    const __m128 zero = _mm_setzero_ps(), vl = _mm_set1_ps(limit);
    int mask = 0;
    for (int g = 0; g < lanes; g += 4) {
        auto axis = [&](const float* lo, const float* hi, float c) {
            const __m128 vc = _mm_set1_ps(c);
            const __m128 e =
                _mm_max_ps(_mm_max_ps(_mm_sub_ps(_mm_load_ps(lo + g), vc), _mm_sub_ps(vc, _mm_load_ps(hi + g))), zero);
            return _mm_mul_ps(e, e);
        };
        const __m128 d2 =
            _mm_add_ps(_mm_add_ps(axis(n.lox, n.hix, p.x), axis(n.loy, n.hiy, p.y)), axis(n.loz, n.hiz, p.z));
        _mm_storeu_ps(out + g, d2);
        mask |= _mm_movemask_ps(_mm_cmple_ps(d2, vl)) << g;
    }
    return mask & ((1 << n.count) - 1);
#else
    int mask = 0;
    for (int k = 0; k < n.count; ++k) {
        const float lo[3] = {n.lox[k], n.loy[k], n.loz[k]}, hi[3] = {n.hix[k], n.hiy[k], n.hiz[k]};
        float d2 = 0.0f;
        for (int a = 0; a < 3; ++a) {
            const float e = std::max(std::max(lo[a] - p[a], p[a] - hi[a]), 0.0f);
            d2 += e * e;
        }
        out[k] = d2;
        if (d2 <= limit) mask |= 1 << k;
    }
    (void)lanes;
    return mask;
#endif
}

struct Pending {
    int32_t ref;
    float bound;
};

// Pushes the children picked by mask so the one with the smallest bound comes off the stack first (an
// insertion sort in place on the stack's top).
[[gnu::always_inline]] inline void PushNearestFirst(Pending* stack, int& sp, const int32_t* ref, int mask,
                                                 const float* bound) {
    const int base = sp;
    for (; mask; mask &= mask - 1) {
        const int k = __builtin_ctz(static_cast<unsigned>(mask));
        const Pending p{ref[k], bound[k]};
        int j = sp++;
        while (j > base && stack[j - 1].bound < p.bound) {
            stack[j] = stack[j - 1];
            --j;
        }
        stack[j] = p;
    }
}

// Deep enough for the search hierarchy: cost splits stop at a fixed depth and halving takes over, so a path has
// at most about 70 binary levels, each node takes off at least one, and leaves at most seven others waiting.
constexpr int StackSize = 512;

}  // namespace

// Starts fetching the children about to be pushed: the walk is bound by memory, not arithmetic.
void Kroma_Tree::Prefetch(const Node8& n, int mask) const {
#if defined(__SSE2__)
    for (; mask; mask &= mask - 1) {
        const int32_t ref = n.ref[__builtin_ctz(static_cast<unsigned>(mask))];
        const char* p = ref >= 0 ? reinterpret_cast<const char*>(&nodes8_[static_cast<size_t>(ref)])
                                 : reinterpret_cast<const char*>(&leaves_[static_cast<size_t>(~ref)]);
        _mm_prefetch(p, _MM_HINT_T0);
        _mm_prefetch(p + 64, _MM_HINT_T0);
        _mm_prefetch(p + 128, _MM_HINT_T0);
        if (ref >= 0) _mm_prefetch(p + 192, _MM_HINT_T0);
    }
#else
    (void)n;
    (void)mask;
#endif
}

// Calls fn(leaf) for the leaves whose box the segment start..start+d enters no later than `limit`, nearest entry
// first. fn may lower `limit` as it goes (the best hit so far); boxes entered after it are then dropped.
template <class Fn>
void Kroma_Tree::VisitSegment(Vector3 start, Vector3 d, const float& limit, Fn&& fn) const {
    const SegmentProbe probe(start, d);
    Pending stack[StackSize];
    int sp = 0;
    int32_t ref = 0;
    for (;;) {
        if (ref >= 0) {
            const Node8& n = nodes8_[static_cast<size_t>(ref)];
            float entry[Wide];
            int mask = SegmentLanes(n, probe, limit, entry);
            if (mask) {
                Prefetch(n, mask);
                const int k = __builtin_ctz(static_cast<unsigned>(mask));
                if ((mask & (mask - 1)) == 0) {
                    // One box entered: go straight down, the stack is not needed.
                    ref = n.ref[k];
                    continue;
                }
                // Several: the nearest is taken at once, the others wait on the stack nearest on top.
                PushNearestFirst(stack, sp, n.ref, mask, entry);
                ref = stack[--sp].ref;
                continue;
            }
        } else {
            fn(leaves_[static_cast<size_t>(~ref)]);
        }
        // Next waiting box that the segment still enters before the best hit so far.
        for (;;) {
            if (sp == 0) return;
            const Pending& e = stack[--sp];
            if (!(e.bound > limit)) {
                ref = e.ref;
                break;
            }
        }
    }
}

// Calls fn(first, count) for the leaves whose box lies no farther from the point than `limit` (a squared
// distance fn may lower as it goes), nearest first.
template <class Fn>
void Kroma_Tree::VisitSphere(Vector3 point, const float& limit, Fn&& fn) const {
    Pending stack[StackSize];
    int sp = 0;
    stack[sp++] = {0, 0.0f};
    while (sp > 0) {
        const Pending e = stack[--sp];
        if (e.bound > limit) continue;
        if (e.ref < 0) {
            const LeafBlock& leaf = leaves_[static_cast<size_t>(~e.ref)];
            fn(leaf.first, leaf.count);
            continue;
        }
        const Node8& n = nodes8_[static_cast<size_t>(e.ref)];
        float d2[Wide];
        const int mask = SphereLanes(n, point, limit, d2);
        Prefetch(n, mask);
        PushNearestFirst(stack, sp, n.ref, mask, d2);
    }
}

namespace {

// The segment test on a leaf's (up to) four triangles at once; bit k set for a hit on lane k, with its
// u, v and s. Per lane these are the scalar test's operations in the scalar test's order, so a lane reports
// exactly what Kroma_Helper::IntersectBarycentric would.
template <class Leaf>
[[gnu::always_inline]] inline int LeafHits(const Leaf& L, Vector3 start, Vector3 d, float* u, float* v, float* s) {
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

// Hits of an exhaustive search, gathered in search order and put back into triangle-list order. Kept across
// searches so steady searching allocates nothing.
struct Hit {
    int32_t index;
    Vector3 weights;
    float distance01;
};
std::vector<Hit>& HitScratch() {
    static std::vector<Hit> hits;
    return hits;
}
void SortByIndex(std::vector<Hit>& hits) {
    std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.index < b.index; });
}

}  // namespace

// ---- searches ----

Kroma_Result* Kroma_Tree::FindBetweenNearest(Vector3 startPoint, Vector3 endPoint) {
    ClearResults();
    if (!IsReady()) return nullptr;
    const Vector3 d = endPoint - startPoint;
    int32_t best = -1;
    float bestS = 0.0f, bestU = 0.0f, bestV = 0.0f;
    float limit = 1.0f;
    VisitSegment(startPoint, d, limit, [&](const LeafBlock& leaf) {
        float u[4], v[4], s[4];
        int mask = LeafHits(leaf, startPoint, d, u, v, s);
        for (int k = 0; mask; ++k, mask >>= 1) {
            if (!(mask & 1)) continue;
            // The nearest hit; among equal ones the latest in the list, as a last-to-first scan taking only
            // strictly nearer hits keeps. Leaves come nearest first, not in list order, so the index decides.
            const int32_t i = leaf.index[k];
            if (best < 0 || s[k] < bestS || (s[k] == bestS && i > best)) {
                best = i;
                bestS = s[k];
                bestU = u[k];
                bestV = v[k];
                limit = std::min(limit, bestS * PruneSlack);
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
    std::vector<Hit>& hits = HitScratch();
    hits.clear();
    const float limit = 1.0f;
    VisitSegment(startPoint, d, limit, [&](const LeafBlock& leaf) {
        float u[4], v[4], s[4];
        int mask = LeafHits(leaf, startPoint, d, u, v, s);
        for (int k = 0; mask; ++k, mask >>= 1)
            if (mask & 1) hits.push_back({leaf.index[k], HitWeights(u[k], v[k]), s[k]});
    });
    SortByIndex(hits);
    for (const Hit& h : hits) AddToResults(triangles[static_cast<size_t>(h.index)], h.weights, h.distance01);
    return results;
}

Kroma_Result* Kroma_Tree::FindNearest(Vector3 point, float maxDistance) {
    ClearResults();
    if (!IsReady() || !(maxDistance > 0.0f)) return nullptr;
    EnsureNear();
    const float D = maxDistance * maxDistance;
    int32_t best = -1;
    float bestD2 = D;
    float limit = D * PruneSlack;
    Vector3 bestW;
    VisitSphere(point, limit, [&](int32_t first, int32_t count) {
        for (int32_t k = first; k < first + count; ++k) {
            const NearTriangle& t = near_[static_cast<size_t>(k)];
            Vector3 w;
            const float d2 = kroma_tri::Closest(point, t.a, t.b, t.c, t.flat, w);
            // The smallest distance within the radius; among equal ones the earliest in the list, as a
            // last-to-first scan taking every d2 <= best keeps.
            const int32_t i = order_[static_cast<size_t>(k)];
            if ((best < 0 ? d2 <= D : (d2 < bestD2 || (d2 == bestD2 && i < best))) && WithinLeafBox(i, point, D)) {
                best = i;
                bestD2 = d2;
                bestW = w;
                limit = std::min(limit, bestD2 * PruneSlack);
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
    float limit = D * PruneSlack;
    Vector3 bestW;
    VisitSphere(point, limit, [&](int32_t first, int32_t count) {
        for (int32_t k = first; k < first + count; ++k) {
            const NearTriangle& t = near_[static_cast<size_t>(k)];
            Vector3 w;
            float d2 = 0.0f;
            if (!kroma_tri::ClosestInside(point, t.a, t.b, t.c, t.flat, w, d2)) continue;
            const int32_t i = order_[static_cast<size_t>(k)];
            if ((best < 0 ? d2 <= D : (d2 < bestD2 || (d2 == bestD2 && i < best))) && WithinLeafBox(i, point, D)) {
                best = i;
                bestD2 = d2;
                bestW = w;
                limit = std::min(limit, bestD2 * PruneSlack);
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
    std::vector<Hit>& hits = HitScratch();
    hits.clear();
    const float limit = D * PruneSlack;
    VisitSphere(point, limit, [&](int32_t first, int32_t count) {
        for (int32_t k = first; k < first + count; ++k) {
            const NearTriangle& t = near_[static_cast<size_t>(k)];
            Vector3 w;
            float d2 = 0.0f;
            const int32_t i = order_[static_cast<size_t>(k)];
            if (kroma_tri::ClosestInside(point, t.a, t.b, t.c, t.flat, w, d2) && d2 <= D &&
                WithinLeafBox(i, point, D))
                hits.push_back({i, w, std::sqrt(d2) / maxDistance});
        }
    });
    SortByIndex(hits);
    for (const Hit& h : hits) AddToResults(triangles[static_cast<size_t>(h.index)], h.weights, h.distance01);
    return results;
}

}  // namespace lip
