#pragma once
// The triangles of a mesh, every sub-mesh, as a collider. The triangles are copied and indexed when the mesh is
// set, so later edits to the mesh need SetMesh again. Ray hits report the triangle, its barycentric weights and
// the mesh's first and second texture coordinates at the hit. A mesh with no triangles, bad indices or
// non-finite vertices is refused with a warning, and the collider stays out of the world.
#include <memory>
#include <vector>

#include "platform/assets/Mesh.h"
#include "platform/physics/Collider.h"

class btBvhTriangleMeshShape;
class btTriangleIndexVertexArray;

namespace lip {

class MeshCollider final : public Collider {
    LIP_COMPONENT(MeshCollider, Collider)
public:
    MeshCollider();
    ~MeshCollider() override;

    const std::shared_ptr<const Mesh>& sharedMesh() const { return mesh_; }
    void SetMesh(std::shared_ptr<const Mesh> mesh);
    // Without a mesh of its own, the collider takes the MeshFilter's on the same object when it wakes.
    void Awake() override;
    static void Describe(Fields<MeshCollider>& f);
    int triangleCount() const { return static_cast<int>(indices_.size() / 3); }

protected:
    std::unique_ptr<btCollisionShape> BuildShape(Vector3 scale, std::string& problem) override;
    void CompleteHit(RaycastHit& hit, Vector3 localPoint, int triangle, Vector3 scale, Quaternion rotation,
                     Vector3 rayDirection) const override;

private:
    // Scene files name the mesh asset; the collider never changes it.
    std::shared_ptr<Mesh> meshAsset() const { return std::const_pointer_cast<Mesh>(mesh_); }
    void SetMeshAsset(std::shared_ptr<Mesh> mesh) { SetMesh(std::move(mesh)); }
    void Cook();

    std::shared_ptr<const Mesh> mesh_;
    std::vector<float> vertices_;    // x, y, z per vertex
    std::vector<int32_t> indices_;   // all sub-meshes, in order
    std::vector<Vector2> uv_, uv2_;  // copies, or empty
    std::string cookProblem_;
    std::unique_ptr<btTriangleIndexVertexArray> triangles_;
    std::unique_ptr<btBvhTriangleMeshShape> tree_;
};

}  // namespace lip
