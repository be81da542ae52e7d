#pragma once
// Class-wide helpers of the painting package: canvas formats, UV to pixel, the stamp matrix, guarded division,
// and the barycentric routines behind the triangle tree's searches.
#include <cstddef>
#include <memory>

#include "painting/Kroma_CoordType.h"
#include "painting/Kroma_Format.h"
#include "painting/Kroma_Matrix.h"
#include "platform/assets/Mesh.h"
#include "platform/assets/Texture2D.h"
#include "platform/core/Math.h"

namespace lip {

class GameObject;
class Material;
class Object;
class Kroma_Triangle;
class Transform;
struct RaycastHit;

class Kroma_Helper {
public:
    // Uncompressed 8-bit-per-channel formats: alpha only, RGB, RGBA, ARGB and BGRA.
    static bool IsWritableFormat(TextureFormat format);
    static TextureFormat GetTextureFormat(Kroma_Format format);

    // UV (tiled and offset, wrapped into 0..1) to a pixel: rounded half to even, clamped to the last pixel, so a
    // UV of exactly 1 wraps to 0 and one that rounds up to the size lands on the edge. A NaN or infinite UV gives
    // NaN on that axis, which a stamp treats as no area.
    static Vector2 CalculatePixelFromCoord(Vector2 uv, Vector2 tiling, Vector2 offset, int width, int height);
    // Maps the unit square onto a size.x by size.y rectangle centred on position and turned by angle (radians).
    static Kroma_Matrix CreateMatrix(Vector2 position, Vector2 size, float angle);

    // The renderer's shared material at the index; none without an object, a renderer or such an index.
    static std::shared_ptr<Material> GetMaterial(GameObject* gameObject, int materialIndex);
    // The mesh an object draws: a mesh filter's shared mesh (dropping any baked mesh), or, for a skinned
    // renderer, its current pose baked into bakedMesh (made on first use, named "Baked Mesh"). None otherwise,
    // and the baked mesh is dropped.
    static std::shared_ptr<Mesh> GetMesh(GameObject* gameObject, std::shared_ptr<Mesh>& bakedMesh);
    // Gives the renderer its own copy (same name) of the material at the index and returns it; none without an
    // object, a renderer or such a material.
    static std::shared_ptr<Material> CloneMaterial(GameObject* gameObject, int index);
    // A blank texture (pixels zero); none unless both sizes are at least 1.
    static std::shared_ptr<Texture2D> CreateTexture(int width, int height, Kroma_Format format, bool mipMaps);
    static void ClearTexture(Texture2D* texture, Color color, bool apply);
    // A copy of a scene object; with keepName it takes the source's name rather than the copy suffix.
    static GameObject* Clone(const GameObject* object, bool keepName);
    static bool IndexInMask(int index, int mask) { return index >= 0 && index < 32 && (mask & (1 << index)) != 0; }
    // The mean of the world scale's three axes.
    static float GetUniformScale(const Transform* transform);
    // A ray hit's first or second texture coordinate; (0, 0) for any other set.
    static Vector2 GetUV(const RaycastHit& hit, Kroma_CoordType coord);
    // Exponential easing towards a target: the share of the gap that closes in time t at rate d.
    static float DampenFactor(float d, float t);
    static float Dampen(float current, float target, float d, float t, float minStep);
    static Vector3 Dampen3(Vector3 current, Vector3 target, float d, float t, float minStep);

    // Drops a (baked) mesh and empties the reference.
    static void DestroyMesh(std::shared_ptr<Mesh>& mesh) { mesh.reset(); }
    // Destroys a scene object (at the end of the frame, like every destroy); answers none.
    static std::nullptr_t Destroy(Object* object);

    static bool Zero(float v) { return v == 0.0f; }
    static float Divide(float a, float b) { return b == 0.0f ? 0.0f : a / b; }
    static float Reciprocal(float a) { return a == 0.0f ? 0.0f : 1.0f / a; }

    // Segment start..end against the triangle, both faces. weights are those of A, B, C and distance01 the hit's
    // fraction of the segment; true for a hit with 0 <= distance01 <= 1.
    static bool IntersectBarycentric(Vector3 start, Vector3 end, const Kroma_Triangle& triangle, Vector3& weights,
                                     float& distance01);
    // Squared distance from the point to the triangle's closest point (as found in the triangle's plane), with
    // that point's weights.
    static float ClosestBarycentric(Vector3 point, const Kroma_Triangle& triangle, Vector3& weights);
    // Only for a point that projects inside the triangle (edges count as inside): weights and squared distance.
    static bool ClosestBarycentric(Vector3 point, const Kroma_Triangle& triangle, Vector3& weights,
                                   float& distanceSq);
    static bool PointLeftOfLine(Vector2 a, Vector2 b, Vector2 p);
    static bool PointRightOfLine(Vector2 a, Vector2 b, Vector2 p);
};

}  // namespace lip
