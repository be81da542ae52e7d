/*
 * Turns a mesh into a Bullet triangle collider. Setting a mesh copies its triangles into flat
 * arrays and builds one unscaled tree over them; a shape request then only wraps that tree with a
 * scale. After a ray hit, the same arrays turn a triangle number and a local point into
 * barycentric weights, texture coordinates and a face normal. The tree reads the arrays in place,
 * so arrays, tree and the world's shape have to be replaced in a fixed order.
 */
#include "platform/physics/MeshCollider.h"

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>

#include "platform/assets/Assets.h"
#include "platform/core/ComponentType.h"
#include "platform/core/GameObject.h"
#include "platform/physics/PhysicsShapes.h"
#include "platform/render/MeshFilter.h"

namespace lip {

using namespace physics_detail;

LIP_REGISTER_COMPONENT(MeshCollider)

MeshCollider::MeshCollider() = default;

void MeshCollider::Describe(Fields<MeshCollider>& f) {
    f.Property("mesh", &MeshCollider::meshAsset, &MeshCollider::SetMeshAsset);
}

void MeshCollider::Awake() {
    // A mesh set before waking is kept; the filter's is only a fallback.
    if (mesh_) return;
    if (auto* filter = GetComponent<MeshFilter>(); filter && filter->sharedMesh) SetMesh(filter->sharedMesh);
}

// The world's shape refers to the tree; the base destructor takes the collider out of the world first only if
// it runs first, so leave the world here.
MeshCollider::~MeshCollider() { OnDisable(); }

void MeshCollider::SetMesh(std::shared_ptr<const Mesh> mesh) {
    // The world's current shape refers to the old tree and arrays: keep them until it has been replaced.
    auto oldVertices = std::move(vertices_);
    auto oldIndices = std::move(indices_);
    auto oldTriangles = std::move(triangles_);
    // Locals are destroyed in reverse order, so the old tree goes before the triangle wrapper it
    // reads, and that before the plain arrays.
    auto oldTree = std::move(tree_);
    mesh_ = std::move(mesh);
    Cook();
    ShapeChanged();
}

void MeshCollider::Cook() {
    tree_.reset();
    triangles_.reset();
    vertices_.clear();
    indices_.clear();
    uv_.clear();
    uv2_.clear();
    cookProblem_.clear();
    if (!mesh_) return;  // nothing to collide with, like an object scaled to nothing
    const std::string label = "mesh \"" + mesh_->name + "\"";
    if (std::string bad = mesh_->Validate(); !bad.empty()) {
        cookProblem_ = label + " is broken: " + bad;
        return;
    }
    // Held locally until every vertex has passed, so a refused mesh leaves indices_ empty and
    // triangleCount() at 0.
    std::vector<int32_t> indices = mesh_->triangles();
    if (indices.empty()) {
        cookProblem_ = label + " has no triangles";
        return;
    }
    vertices_.reserve(mesh_->vertices.size() * 3);
    for (size_t i = 0; i < mesh_->vertices.size(); ++i) {
        const Vector3 v = mesh_->vertices[i];
        if (!Finite(v)) {
            vertices_.clear();
            cookProblem_ = label + " has a non-finite vertex at index " + std::to_string(i);
            return;
        }
        vertices_.insert(vertices_.end(), {v.x, v.y, v.z});
    }
    indices_ = std::move(indices);
    uv_ = mesh_->uv;
    uv2_ = mesh_->uv2;
    // Bullet keeps these pointers instead of copying, so neither vector may be resized while the
    // tree lives. Strides are in bytes.
    triangles_ = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(indices_.size() / 3), indices_.data(), static_cast<int>(3 * sizeof(int32_t)),
        static_cast<int>(mesh_->vertices.size()), vertices_.data(), static_cast<int>(3 * sizeof(float)));
    tree_ = std::make_unique<btBvhTriangleMeshShape>(triangles_.get(), true, true);
}

std::unique_ptr<btCollisionShape> MeshCollider::BuildShape(Vector3 scale, std::string& problem) {
    // Without a mesh cookProblem_ is empty, so the collider stays out without a warning.
    if (!tree_) {
        problem = cookProblem_;
        return nullptr;
    }
    if (scale.x < kTinySize || scale.y < kTinySize || scale.z < kTinySize) return nullptr;
    // Scaling wraps the tree instead of rebuilding it.
    return std::make_unique<btScaledBvhTriangleMeshShape>(tree_.get(), ToBt(scale));
}

void MeshCollider::CompleteHit(RaycastHit& hit, Vector3 p, int triangle, Vector3 scale, Quaternion rotation,
                               Vector3 rayDirection) const {
    // Triangle 4 reads indices 12 to 14, so it needs at least 15 of them.
    if (triangle < 0 || static_cast<size_t>(triangle) * 3 + 2 >= indices_.size()) return;
    const int32_t i0 = indices_[triangle * 3], i1 = indices_[triangle * 3 + 1], i2 = indices_[triangle * 3 + 2];
    auto vertex = [&](int32_t i) { return Vector3{vertices_[i * 3], vertices_[i * 3 + 1], vertices_[i * 3 + 2]}; };
    const Vector3 a = vertex(i0), b = vertex(i1), c = vertex(i2);

    // Solves p = a + v*e1 + w*e2 by dot products. With a = (0,0,0), b = (2,0,0), c = (0,2,0) and p
    // = (0.5,1,0), den is 16, v = 4/16 = 0.25, w = 8/16 = 0.5 and u = 0.25.
    const Vector3 e1 = b - a, e2 = c - a, ep = p - a;
    const float d11 = Vector3::Dot(e1, e1), d12 = Vector3::Dot(e1, e2), d22 = Vector3::Dot(e2, e2);
    const float dp1 = Vector3::Dot(ep, e1), dp2 = Vector3::Dot(ep, e2);
    const float den = d11 * d22 - d12 * d12;
    // A triangle without area has no weights; the hit keeps triangleIndex -1.
    if (den == 0.0f) return;
    const float v = (d22 * dp1 - d12 * dp2) / den;
    const float w = (d11 * dp2 - d12 * dp1) / den;
    const float u = 1.0f - v - w;

    hit.triangleIndex = triangle;
    hit.barycentricCoordinate = {u, v, w};
    if (!uv_.empty()) hit.textureCoord = uv_[i0] * u + uv_[i1] * v + uv_[i2] * w;
    if (!uv2_.empty()) hit.textureCoord2 = uv2_[i0] * u + uv2_[i1] * v + uv2_[i2] * w;

    // The face normal under non-uniform scale follows the inverse scale; face it back along the ray.
    Vector3 n = Vector3::Cross(e1, e2);
    for (int i = 0; i < 3; ++i) n[i] = scale[i] > 0 ? n[i] / scale[i] : 0.0f;
    n = (rotation * n).Normalized();
    if (Vector3::Dot(n, rayDirection) > 0) n = -n;
    if (n.SqrMagnitude() > 0) hit.normal = n;
}

}  // namespace lip
