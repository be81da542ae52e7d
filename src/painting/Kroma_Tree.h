#pragma once
// A mesh's triangles (one sub-mesh, mesh local space) in a binary tree of boxes, and the searches a paintable
// surface asks of it. Leaves hold at most 4 triangles; every node's triangles are one slice of `triangles`, and
// `nodes` is in depth-first order with each node's lower half first.
//
// Searches answer through the class-wide `results` list, which the next search overwrites, so they are not
// re-entrant. Ties: the segment search keeps, among equally near hits, the one latest in the triangle list; the
// distance searches keep the earliest. The lists come in triangle-list order. Steady searching allocates
// nothing.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "painting/Kroma_Node.h"
#include "painting/Kroma_Result.h"
#include "painting/Kroma_Triangle.h"
#include "painting/Kroma_TriangleMath.h"
#include "platform/assets/Mesh.h"
#include "platform/core/Math.h"

namespace lip {

class GameObject;

class Kroma_Tree {
public:
    std::shared_ptr<const Mesh> mesh;
    int32_t vertexCount = 0;
    int32_t subMeshIndex = 0;
    std::vector<Kroma_Node*> nodes;
    std::vector<Kroma_Triangle*> triangles;

    // Class-wide scratch list that callers may fill; nothing in the tree reads it, and ClearResults empties it.
    static std::vector<Kroma_Triangle*> potentials;
    // Answers of the last search.
    static std::vector<Kroma_Result*> results;
    static Kroma_Tree* TempInstance();

    Kroma_Tree() = default;
    ~Kroma_Tree();
    Kroma_Tree(const Kroma_Tree&) = delete;
    Kroma_Tree& operator=(const Kroma_Tree&) = delete;

    // Builds from the mesh's sub-mesh (an index past the last uses the last). Skipped when nothing changed: same
    // mesh, sub-mesh index and vertex count, unless forced. A null mesh clears the tree. A mesh whose indices
    // point outside its vertices raises Kroma_Exception and leaves the tree as it was; a missing or short UV set
    // logs a warning and reads as (0, 0).
    void SetMesh(std::shared_ptr<const Mesh> newMesh, int32_t newSubMeshIndex, bool forceUpdate = false);
    // The mesh of the object's mesh filter (none clears the tree). A skinned object raises Kroma_Exception: its
    // pose would have to be baked into a mesh this tree cannot keep current; pass that mesh in directly.
    void SetMesh(GameObject* gameObject, int32_t newSubMeshIndex, bool forceUpdate = false);
    // No mesh: clears the tree (and keeps SetMesh(nullptr, ...) unambiguous).
    void SetMesh(std::nullptr_t, int32_t, bool = false) { Clear(); }
    void Clear();
    bool IsReady() const { return !nodes.empty(); }

    // First hit of the segment (either face, the end point included).
    Kroma_Result* FindBetweenNearest(Vector3 startPoint, Vector3 endPoint);
    // Every hit, in triangle-list order.
    const std::vector<Kroma_Result*>& FindBetweenAll(Vector3 startPoint, Vector3 endPoint);
    // Closest surface point within maxDistance; Distance01 is its distance over maxDistance.
    Kroma_Result* FindNearest(Vector3 point, float maxDistance);
    // Like FindNearest, among triangles the point lies over (along their normal).
    Kroma_Result* FindPerpendicularNearest(Vector3 point, float maxDistance);
    const std::vector<Kroma_Result*>& FindPerpendicularAll(Vector3 point, float maxDistance);

    static void ClearResults();
    static Kroma_Result* GetResult(Kroma_Triangle* triangle, Vector3 weights, float distance01);
    static void AddToResults(Kroma_Triangle* triangle, Vector3 weights, float distance01);

private:
    // The searches do not walk `nodes`: its halving split keeps the layout the tree must have, but its boxes
    // overlap badly. They walk a second hierarchy over the same triangles, split by surface-area cost and
    // folded up to eight children to a node, with every box grown by a hair so rounding never drops a triangle that a
    // scan of every triangle would find. The answers stay those of `nodes`: hits are chosen by triangle index
    // (the tie rules above), lists are put back into triangle-list order, and a distance search still only
    // takes a triangle whose leaf box in `nodes` lies within the radius, as a descent of `nodes` would.
    // Eight boxes a node: a random segment descends through memory, one node per level, so fewer levels
    // matter more than the lanes that go unused.
    static constexpr int Wide = 8;
    struct alignas(64) Node8 {
        float lox[Wide], loy[Wide], loz[Wide], hix[Wide], hiy[Wide], hiz[Wide];
        int32_t ref[Wide];  // >= 0: a Node8; < 0: ~leaf
        int32_t count;
    };
    // A leaf's triangles side by side, for one four-lane segment test. Unused lanes are zero: never a hit.
    // index holds the triangles' indices in `triangles`; first is where they start in `order_`.
    struct alignas(64) LeafBlock {
        float ax[4], ay[4], az[4], e1x[4], e1y[4], e1z[4], e2x[4], e2y[4], e2z[4];
        int32_t index[4];
        int32_t first, count;
    };
    // Corners and flattened form of one triangle for the distance searches, in `order_`.
    struct NearTriangle {
        Vector3 a, b, c;
        kroma_tri::Flat flat;
    };
    struct BoxMinMax {
        Vector3 mn, mx;
    };
    // Build scratch: the binary search hierarchy before folding (a leaf has left < 0), and each triangle's box
    // and centre, sorted into leaf order as the hierarchy splits.
    struct SearchNode {
        BoxMinMax box;
        int32_t left, right, first, count;
    };
    struct BuildRef {
        Vector3 mn, mx, mid;
        int32_t index;
    };

    void Extract(const Mesh& source, int32_t sub);
    void Pack(Kroma_Node* node, int32_t min, int32_t max);
    void SortTriangles(int32_t minIndex, int32_t maxIndex);
    void BuildSearchData();
    int32_t BuildSearchNode(int32_t first, int32_t count, int depth);
    int32_t Fold(int32_t node);
    int32_t AddLeaf(int32_t node);
    void EnsureNear();
    // The radius test of a descent of `nodes` for triangle i (its leaf box, the smallest on its path).
    bool WithinLeafBox(int32_t i, Vector3 point, float sqrRadius) const;
    void Prefetch(const Node8& n, int mask) const;
    template <class Fn>
    void VisitSegment(Vector3 start, Vector3 d, const float& limit, Fn&& fn) const;
    template <class Fn>
    void VisitSphere(Vector3 point, const float& limit, Fn&& fn) const;

    std::vector<BoxMinMax> boxes_;    // exact box per node of `nodes`
    std::vector<int32_t> leafOf_;     // per triangle: its leaf in `nodes`
    std::vector<int32_t> order_;      // triangle indices in search-leaf order
    std::vector<SearchNode> build_;   // scratch
    std::vector<BuildRef> refs_;      // scratch
    std::vector<Node8> nodes8_;
    std::vector<LeafBlock> leaves_;
    std::vector<NearTriangle> near_;  // made on the first distance search after a build
    bool nearReady_ = false;
    const Mesh* warnedMesh_ = nullptr;
};

}  // namespace lip
