/*
 * Supplies the painting code with stateless helpers that turn UVs into pixels, build stamp
 * matrices, look up or copy materials and meshes, ease values and test triangles. Lookups report a
 * missing object, component or index by returning null, so callers have to check the result. The
 * triangle functions only unpack a Kroma_Triangle and pass it to kroma_tri, where the geometry is
 * worked out.
 */
#include "painting/Kroma_Helper.h"

#include <cmath>

#include "painting/Kroma_Triangle.h"
#include "painting/Kroma_TriangleMath.h"
#include "platform/assets/Material.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/Renderer.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace lip {

bool Kroma_Helper::IsWritableFormat(TextureFormat format) {
    switch (format) {
        case TextureFormat::Alpha8:
        case TextureFormat::RGB24:
        case TextureFormat::RGBA32:
        case TextureFormat::ARGB32:
        case TextureFormat::BGRA32: return true;
        // A format added to TextureFormat counts as not writable until it is listed above.
        default: return false;
    }
}

TextureFormat Kroma_Helper::GetTextureFormat(Kroma_Format format) {
    switch (format) {
        case Kroma_Format::TruecolorRGBA: return TextureFormat::RGBA32;
        case Kroma_Format::TruecolorRGB: return TextureFormat::RGB24;
        case Kroma_Format::TruecolorA: return TextureFormat::Alpha8;
    }
    // Reached only by a value outside the enumerators, such as a number cast to Kroma_Format.
    return TextureFormat{};
}

namespace {

// One axis of CalculatePixelFromCoord. A non-finite UV stays non-finite (NaN): the stamp built from it then has
// no area and draws nothing, rather than a stray dot in a corner.
float PixelOnAxis(float uv, float tiling, float offset, int size) {
    float t = uv * tiling + offset;
    // Subtracting the floor also wraps negative values upwards: -0.25 becomes 0.75, which is pixel
    // 192 of 256.
    float f = t - std::floor(t);
    // Must come before the clamp, whose comparisons are false for NaN and would turn it into 0. An
    // infinite t arrives here as NaN too, being infinity minus infinity.
    if (std::isnan(f)) return f;
    f = f > 0.0f ? (f < 1.0f ? f : 1.0f) : 0.0f;
    // With size 5, 0.5 gives 2.5 and rounds to 2. With size 256, 0.999 gives about 255.7 and
    // rounds to 256, which the clamp below brings back to 255.
    float p = std::nearbyint(f * static_cast<float>(size));  // ties to even under the default rounding mode
    float last = static_cast<float>(size > 0 ? size - 1 : 0);
    return p < 0.0f ? 0.0f : (p > last ? last : p);
}

}  // namespace

Vector2 Kroma_Helper::CalculatePixelFromCoord(Vector2 uv, Vector2 tiling, Vector2 offset, int width, int height) {
    return {PixelOnAxis(uv.x, tiling.x, offset.x, width), PixelOnAxis(uv.y, tiling.y, offset.y, height)};
}

// The factors apply from right to left: scale the unit square, centre it on the origin, rotate,
// then move it to position. Centring before rotating makes the stamp turn about its middle. With
// position (10, 20), size (4, 2) and angle 0, (0, 0) lands on (8, 19) and (1, 1) on (12, 21).
Kroma_Matrix Kroma_Helper::CreateMatrix(Vector2 position, Vector2 size, float angle) {
    return Kroma_Matrix::Translation(position) * Kroma_Matrix::Rotation(angle) *
           Kroma_Matrix::Translation(-size.x / 2.0f, -size.y / 2.0f) * Kroma_Matrix::Scaling(size);
}

std::shared_ptr<Material> Kroma_Helper::GetMaterial(GameObject* gameObject, int materialIndex) {
    // Rejecting negative indices here keeps the cast to size_t below from turning them into huge
    // values.
    if (!gameObject || materialIndex < 0) return nullptr;
    const Renderer* renderer = gameObject->GetComponent<Renderer>();
    if (!renderer) return nullptr;
    const auto& materials = renderer->sharedMaterials();
    if (static_cast<size_t>(materialIndex) >= materials.size()) return nullptr;
    return materials[static_cast<size_t>(materialIndex)];
}

// A mesh filter wins over a skinned renderer, even when its own mesh is null. For a skinned
// renderer the returned mesh and bakedMesh are the same object, and the next call bakes over it,
// so a caller that keeps the result sees its contents change.
std::shared_ptr<Mesh> Kroma_Helper::GetMesh(GameObject* gameObject, std::shared_ptr<Mesh>& bakedMesh) {
    if (!gameObject) return nullptr;
    if (const MeshFilter* filter = gameObject->GetComponent<MeshFilter>()) {
        DestroyMesh(bakedMesh);
        return filter->sharedMesh;
    }
    const SkinnedMeshRenderer* skinned = gameObject->GetComponent<SkinnedMeshRenderer>();
    if (skinned && skinned->sharedMesh) {
        if (!bakedMesh) bakedMesh = std::make_shared<Mesh>("Baked Mesh");
        skinned->BakeMesh(*bakedMesh);
        return bakedMesh;
    }
    DestroyMesh(bakedMesh);
    return nullptr;
}

std::shared_ptr<Material> Kroma_Helper::CloneMaterial(GameObject* gameObject, int index) {
    if (!gameObject || index < 0) return nullptr;
    Renderer* renderer = gameObject->GetComponent<Renderer>();
    if (!renderer) return nullptr;
    // Works on a copy of the list, replaces one slot and hands the whole list back. Other
    // renderers that share the original material keep it.
    std::vector<std::shared_ptr<Material>> materials = renderer->sharedMaterials();
    if (static_cast<size_t>(index) >= materials.size() || !materials[static_cast<size_t>(index)]) return nullptr;
    auto clone = std::make_shared<Material>(*materials[static_cast<size_t>(index)]);
    materials[static_cast<size_t>(index)] = clone;
    renderer->SetSharedMaterials(std::move(materials));
    return clone;
}

std::shared_ptr<Texture2D> Kroma_Helper::CreateTexture(int width, int height, Kroma_Format format, bool mipMaps) {
    if (width < 1 || height < 1) return nullptr;
    return std::make_shared<Texture2D>(width, height, GetTextureFormat(format), mipMaps);
}

void Kroma_Helper::ClearTexture(Texture2D* texture, Color color, bool apply) {
    if (!texture) return;
    texture->Fill(color);
    if (apply) texture->Apply();
}

GameObject* Kroma_Helper::Clone(const GameObject* object, bool keepName) {
    if (!object) return nullptr;
    GameObject* copy = lip::Instantiate(object);
    if (copy && keepName) copy->name = object->name;
    return copy;
}

// Axes of opposite sign cancel in the mean: (2, 2, -1) gives 1.
float Kroma_Helper::GetUniformScale(const Transform* transform) {
    if (!transform) return 0.0f;
    Vector3 s = transform->lossyScale();
    return (s.x + s.y + s.z) / 3.0f;
}

Vector2 Kroma_Helper::GetUV(const RaycastHit& hit, Kroma_CoordType coord) {
    switch (coord) {
        case Kroma_CoordType::UV1: return hit.textureCoord;
        case Kroma_CoordType::UV2: return hit.textureCoord2;
    }
    return {0.0f, 0.0f};
}

// Exponential decay makes the easing independent of how time is sliced: two steps of t/2 leave the
// same share of the gap as one step of t.
float Kroma_Helper::DampenFactor(float d, float t) { return 1.0f - std::exp(-d * t); }

// The share of the gap alone would never quite arrive, so minStep per unit of time is added to
// finish the approach. With d 0.693, t 1 and minStep 1, going from 0 to 10 closes about half the
// gap plus 1 each time: 6, then 9, then 10, since the last step of 1.5 exceeds the gap of 1.
float Kroma_Helper::Dampen(float current, float target, float d, float t, float minStep) {
    float gap = std::fabs(target - current);
    float step = gap * DampenFactor(d, t) + minStep * t;
    if (gap <= step) return target;
    return current + (target > current ? step : -step);
}

Vector3 Kroma_Helper::Dampen3(Vector3 current, Vector3 target, float d, float t, float minStep) {
    Vector3 diff = target - current;
    float gap = diff.Magnitude();
    float step = gap * DampenFactor(d, t) + minStep * t;
    // A zero gap returns here, before the division by gap below.
    if (gap == 0.0f || diff.SqrMagnitude() <= step * step) return target;
    return current + diff * (step / gap);
}

// The null result lets a caller destroy an object and clear its pointer in one assignment.
std::nullptr_t Kroma_Helper::Destroy(Object* object) {
    lip::Destroy(object);
    return nullptr;
}

bool Kroma_Helper::IntersectBarycentric(Vector3 start, Vector3 end, const Kroma_Triangle& triangle, Vector3& weights,
                                        float& distance01) {
    // The segment test takes one corner and the two edge vectors rather than three corners.
    return kroma_tri::IntersectSegment(start, end, triangle.PointA, triangle.Edge1(), triangle.Edge2(), weights,
                                       distance01);
}

float Kroma_Helper::ClosestBarycentric(Vector3 point, const Kroma_Triangle& triangle, Vector3& weights) {
    const Vector3 &A = triangle.PointA, &B = triangle.PointB, &C = triangle.PointC;
    return kroma_tri::Closest(point, A, B, C, kroma_tri::Flatten(A, B, C), weights);
}

// Unlike the overload above, this can fail, so check the result before using weights or
// distanceSq.
bool Kroma_Helper::ClosestBarycentric(Vector3 point, const Kroma_Triangle& triangle, Vector3& weights,
                                      float& distanceSq) {
    const Vector3 &A = triangle.PointA, &B = triangle.PointB, &C = triangle.PointC;
    return kroma_tri::ClosestInside(point, A, B, C, kroma_tri::Flatten(A, B, C), weights, distanceSq);
}

// A zero cross product passes both this test and PointRightOfLine, so a point on the line belongs
// to both sides. A NaN passes neither.
bool Kroma_Helper::PointLeftOfLine(Vector2 a, Vector2 b, Vector2 p) { return kroma_tri::Cross2(a, b, p) >= 0.0f; }
bool Kroma_Helper::PointRightOfLine(Vector2 a, Vector2 b, Vector2 p) { return kroma_tri::Cross2(a, b, p) <= 0.0f; }

}  // namespace lip
