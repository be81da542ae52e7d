#pragma once
// A mesh's triangles (one sub-mesh, mesh local space) in a binary tree of boxes, and the searches a paintable
// surface asks of it. Leaves hold at most 4 triangles; every node's triangles are one slice of `triangles`, and
// `nodes` is in depth-first order with each node's lower half first.
//
// Searches answer through the class-wide `results` list, which the next search overwrites, so they are not
// re-entrant. Ties: the segment search keeps, among equally near hits, the one latest in the triangle list; the
// distance searches keep the earliest. Steady searching allocates nothing.
#include <cstdint>
#include <memory>
#include <vector>

#include "painting/Kroma_Node.h"
#include "painting/Kroma_Result.h"
#include "painting/Kroma_Triangle.h"
#include "painting/Kroma_TriangleMath.h"
#include "platform/Math.h"
#include "platform/Mesh.h"

namespace lip {

class Kroma_Tree {
public:
    std::shared_ptr<const Mesh> mesh;
    int32_t vertexCount = 0;
    int32_t subMeshIndex = 0;
    std::vector<Kroma_Node*> nodes;
    std::vector<Kroma_Triangle*> triangles;

    // Builder scratch (searches do not fill it; ClearResults empties it).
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
    // Search copy of the tree: every two levels of the binary tree folded into one node of up to four child
    // boxes, tested together. Children keep their depth-first order, so leaves still come in list order. The
    // segment test uses boxes grown by a hair (rounding never drops a triangle that a scan of every triangle
    // would hit); the distance test uses the exact boxes.
    struct Node4 {
        float lox[4], loy[4], loz[4], hix[4], hiy[4], hiz[4];  // grown
        float elox[4], eloy[4], eloz[4], ehix[4], ehiy[4], ehiz[4];  // exact
        int32_t ref[4];  // >= 0: a Node4; < 0: ~leaf
        int32_t count;
    };
    // A leaf's triangles side by side, for one four-lane segment test. Unused lanes are zero: never a hit.
    struct LeafBlock {
        float ax[4], ay[4], az[4], e1x[4], e1y[4], e1z[4], e2x[4], e2y[4], e2z[4];
        int32_t first, count;
    };
    // Corners and flattened form of one triangle for the distance searches, in list order.
    struct NearTriangle {
        Vector3 a, b, c;
        kroma_tri::Flat flat;
    };
    struct BoxMinMax {
        Vector3 mn, mx;
    };

    void Extract(const Mesh& source, int32_t sub);
    void Pack(Kroma_Node* node, int32_t min, int32_t max);
    void SortTriangles(int32_t minIndex, int32_t maxIndex);
    void BuildSearchData();
    int32_t Fold(int32_t binary);
    int32_t AddLeaf(int32_t binary);
    void EnsureNear();
    template <class Fn>
    void VisitSegment(Vector3 start, Vector3 d, Fn&& fn) const;
    template <class Fn>
    void VisitSphere(Vector3 point, float sqrRadius, Fn&& fn) const;

    std::vector<BoxMinMax> boxes_;  // exact box per binary node
    std::vector<Node4> nodes4_;
    std::vector<LeafBlock> leaves_;
    std::vector<NearTriangle> near_;  // made on the first distance search after a build
    bool nearReady_ = false;
    const Mesh* warnedMesh_ = nullptr;
};

}  // namespace lip
