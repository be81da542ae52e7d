#pragma once
// Triangle mesh data: per-vertex arrays, index lists per sub-mesh, and blend shapes that can be baked into a
// posed copy. The arrays are public because builders and the triangle tree read and fill them in bulk; call
// Validate() before trusting a mesh that came from outside, and RecalculateBounds() after moving vertices.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Bounds.h"
#include "platform/core/Math.h"

namespace lip {

// One blend shape, a single full-weight frame: offsets added per vertex, scaled by weight / 100.
struct BlendShapeFrame {
    std::string name;
    std::vector<Vector3> deltaVertices;
    std::vector<Vector3> deltaNormals;  // empty, or one per vertex
};

class Mesh {
public:
    Mesh() = default;
    explicit Mesh(std::string name_) : name(std::move(name_)) {}

    std::string name;
    std::vector<Vector3> vertices;  // positions, mesh local space
    std::vector<Vector3> normals;   // empty, or one per vertex
    std::vector<Vector2> uv;        // first UV set: empty, or one per vertex
    std::vector<Vector2> uv2;       // second UV set: empty, or one per vertex
    std::vector<Color> colors;      // empty, or one per vertex
    // Triangle lists, three indices per triangle, one list per sub-mesh.
    std::vector<std::vector<int32_t>> subMeshes;
    Bounds bounds;  // local-space box of the vertices, kept by RecalculateBounds

    int vertexCount() const { return static_cast<int>(vertices.size()); }
    int subMeshCount() const { return static_cast<int>(subMeshes.size()); }

    // Index list of one sub-mesh; an index outside 0..subMeshCount-1 logs an error and gives an empty list.
    const std::vector<int32_t>& GetTriangles(int subMesh) const;
    // All sub-meshes' indices, in sub-mesh order.
    std::vector<int32_t> triangles() const;
    // Replaces one sub-mesh's indices, adding empty sub-meshes as needed. A negative index logs an error.
    void SetTriangles(std::vector<int32_t> indices, int subMesh = 0);
    // Grows with empty lists or drops trailing sub-meshes.
    void SetSubMeshCount(int count);

    // Empties every array, sub-mesh and blend shape; keeps the name.
    void Clear();

    void RecalculateBounds();
    // Smooth normals: each vertex gets the normalised sum of the area-weighted face normals of its triangles
    // (clockwise winding seen from the front is front-facing in our left-handed space). Skips bad indices.
    void RecalculateNormals();

    // Empty when the mesh is consistent; otherwise the first problem found, naming the array and index:
    // per-vertex arrays of the wrong length, index lists not a multiple of 3, indices out of range, blend shapes
    // of the wrong length.
    std::string Validate() const;

    // ---- blend shapes ----
    // deltaVertices must have one entry per vertex; deltaNormals may be empty or one per vertex. A duplicate name
    // or a wrong length logs an error and adds nothing.
    bool AddBlendShapeFrame(const std::string& shapeName, std::vector<Vector3> deltaVertices,
                            std::vector<Vector3> deltaNormals = {});
    int blendShapeCount() const { return static_cast<int>(blendShapes_.size()); }
    // -1 when absent.
    int GetBlendShapeIndex(const std::string& shapeName) const;
    // Empty for an index out of range.
    std::string GetBlendShapeName(int index) const;
    const std::vector<BlendShapeFrame>& blendShapes() const { return blendShapes_; }
    void ClearBlendShapes() { blendShapes_.clear(); }

    // Fills `out` with this mesh posed by the weights (0..100, one per blend shape; missing entries count as 0,
    // extra ones are ignored): vertex += weight/100 * delta, normals likewise and renormalised. `out` keeps its
    // name, gets no blend shapes and fresh bounds. `out` may not be this mesh.
    void BakeMesh(const std::vector<float>& weights, Mesh& out) const;
    std::shared_ptr<Mesh> Baked(const std::vector<float>& weights, std::string bakedName = "Baked Mesh") const;

    // ---- simple shapes, UVs 0..1 across each face, normals and bounds filled, one sub-mesh ----
    // A flat quad in the XY plane facing -Z (towards a camera looking down +Z), centred on the origin.
    static std::shared_ptr<Mesh> CreateQuad(float width = 1.0f, float height = 1.0f);
    // A flat grid in the XZ plane facing +Y, centred on the origin, segmentsX x segmentsZ cells; uv spans the
    // whole plane once.
    static std::shared_ptr<Mesh> CreatePlane(float width = 10.0f, float depth = 10.0f, int segmentsX = 10,
                                             int segmentsZ = 10);
    // 24 vertices (4 per face) so each face has its own normals and a full 0..1 UV square.
    static std::shared_ptr<Mesh> CreateCube(float size = 1.0f);
    // Latitude / longitude sphere; u runs once around (a seam column is duplicated), v from bottom (0) to top (1).
    static std::shared_ptr<Mesh> CreateSphere(float radius = 0.5f, int longitudeSegments = 24,
                                              int latitudeSegments = 16);

    // Bumped by every edit of the arrays made through the methods above (RecalculateBounds included, which code that
    // moves vertices calls anyway); code that changes the arrays otherwise calls MarkModified. The renderer uploads
    // a mesh again when its revision has moved.
    uint64_t revision() const { return revision_; }
    void MarkModified() { ++revision_; }

private:
    std::vector<BlendShapeFrame> blendShapes_;
    uint64_t revision_ = 0;
};

}  // namespace lip
