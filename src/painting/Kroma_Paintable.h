#pragma once
// Makes a mesh object paintable: a triangle tree of its mesh in local space turns world segments and points into
// texture coordinates for each of its texture slots. The class-wide operations search every enabled surface on
// the chosen layers and paint the nearest hit, or every hit.
//
// Searches share the tree's class-wide result lists and stamps the brush's working state: main thread only, one
// call at a time.
#include <cstdint>
#include <memory>
#include <vector>

#include "painting/Kroma_Brush.h"
#include "painting/Kroma_Group.h"
#include "painting/Kroma_PaintableTexture.h"
#include "painting/Kroma_Result.h"
#include "painting/Kroma_Tree.h"
#include "platform/assets/Mesh.h"
#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Math.h"

namespace lip {

struct RaycastHit;

class Kroma_Paintable : public Component {
    LIP_COMPONENT(Kroma_Paintable, Component)
public:
    // Every enabled surface, in the order they were enabled.
    static std::vector<Kroma_Paintable*> AllPaintables;
    static std::vector<Kroma_Result*> newResult;  // kept for callers; nothing here reads it

    int32_t SubMeshIndex = 0;
    Kroma_Brush::IntList fillval = std::make_shared<std::vector<int32_t>>();
    int32_t totalfillval = 0;
    float UpdateInterval = -1.0f;  // negative: the tree is built once
    float ApplyInterval = 0.01f;
    std::vector<Kroma_PaintableTexture> Textures;
    std::unique_ptr<Kroma_Tree> tree;
    std::shared_ptr<Mesh> bakedMesh;
    float updateCooldown = 0.0f;
    float applyCooldown = 0.0f;
    Kroma_Brush::IntList fillList = std::make_shared<std::vector<int32_t>>();

    ~Kroma_Paintable() override;

    static void ScenePaintBetweenNearest(const Kroma_Brush* brush, Vector3 startPosition, Vector3 endPosition,
                                         int layerMask = -1, Kroma_GroupMask groupMask = -1);
    static void ScenePaintBetweenAll(const Kroma_Brush* brush, Vector3 startPosition, Vector3 endPosition,
                                     int layerMask = -1, Kroma_GroupMask groupMask = -1);
    static void ScenePaintNearest(const Kroma_Brush* brush, Vector3 position, float maxDistance, int layerMask = -1,
                                  Kroma_GroupMask groupMask = -1);
    static void ScenePaintPerpedicularNearest(const Kroma_Brush* brush, Vector3 position, float maxDistance,
                                              int layerMask = -1, Kroma_GroupMask groupMask = -1);
    static void ScenePaintPerpedicularAll(const Kroma_Brush* brush, Vector3 position, float maxDistance,
                                          int layerMask = -1, Kroma_GroupMask groupMask = -1);

    // World-space positions; each does nothing unless CheckTree holds.
    void PaintBetweenNearest(const Kroma_Brush* brush, Vector3 startPosition, Vector3 endPosition,
                             Kroma_GroupMask groupMask = -1);
    void PaintBetweenAll(const Kroma_Brush* brush, Vector3 startPosition, Vector3 endPosition,
                         Kroma_GroupMask groupMask = -1);
    void PaintNearest(const Kroma_Brush* brush, Vector3 position, float maxDistance, Kroma_GroupMask groupMask = -1);
    void PaintPerpendicularNearest(const Kroma_Brush* brush, Vector3 position, float maxDistance,
                                   Kroma_GroupMask groupMask = -1);
    void PaintPerpendicularAll(const Kroma_Brush* brush, Vector3 position, float maxDistance,
                               Kroma_GroupMask groupMask = -1);

    void Paint(const Kroma_Brush* brush, const std::vector<Kroma_Result*>& results, Kroma_GroupMask groupMask = -1);
    void Paint(const Kroma_Brush* brush, const Kroma_Result* result, Kroma_GroupMask groupMask = -1);
    // A physics ray hit on this object's collider: paints at the collider's texture coordinates.
    void Paint(const Kroma_Brush* brush, const RaycastHit& hit, Kroma_GroupMask groupMask = -1);
    void Paint(const Kroma_Brush* brush, Vector2 uv, Kroma_GroupMask groupMask = -1);

    Kroma_Tree* GetTree();
    bool CheckTree();
    void UpdateTree();
    void AddTexture();
    bool IsReady() const { return tree && tree->IsReady(); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    static void Describe(Fields<Kroma_Paintable>& f) {
        using P = Kroma_Paintable;
        f.Field("SubMeshIndex", &P::SubMeshIndex).Field("UpdateInterval", &P::UpdateInterval)
            .Field("ApplyInterval", &P::ApplyInterval).Field("Textures", &P::Textures)
            .Field("updateCooldown", &P::updateCooldown).Field("applyCooldown", &P::applyCooldown);
    }

private:
    // A paintable whose object sits on a layer of the mask.
    bool OnLayers(int layerMask) const;
    template <bool Perpendicular>
    static void SceneNearest(const Kroma_Brush* brush, Vector3 position, float maxDistance, int layerMask,
                             Kroma_GroupMask groupMask);
    void Unlist();
};

}  // namespace lip
