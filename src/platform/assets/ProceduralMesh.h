#pragma once
// Meshes the content is built from when no modelled mesh exists: simple solids, a lipstick (case and colour part
// in several tip shapes), a stylised face with blend shapes, and a coin. Units: about one world unit per object,
// standing on or centred at the origin as noted. Assets resolves their names ("Cylinder", "Capsule", "Coin",
// "LipstickCase", "LipstickColor0".."LipstickColor2", "Face").
#include <memory>

#include "platform/assets/Mesh.h"

namespace lip {

class ProceduralMesh {
public:
    static constexpr int kLipstickShapeCount = 3;
    // Face blend shapes used by the facial end.
    static constexpr int kBlinkShape = 0;   // closes both eyes
    static constexpr int kLipsShape = 12;   // pushes the lips out and parts them
    // Face sub-meshes: 0 skin, 1 irises and brows, 2 lips, 3 eye whites, 4 lids.
    static constexpr int kFaceSubMeshes = 5;
    // An open lid keeps this share of its height, folded up under the brow.
    static constexpr float kLidRestFold = 1.0f / 3.0f;

    // Axis along Y, centred on the origin, height 1 / diameter 1 by default.
    static std::shared_ptr<Mesh> CreateCylinder(float radius = 0.5f, float height = 1.0f, int segments = 24);
    // Axis along Y, total height including the round ends.
    static std::shared_ptr<Mesh> CreateCapsule(float radius = 0.5f, float height = 2.0f, int segments = 24);
    // A disc in the XY plane, faces towards -Z and +Z, with a raised rim, diameter 1.
    static std::shared_ptr<Mesh> CreateCoin();
    // The holder, standing on the origin, 0.6 high; sub-mesh 0 the body, 1 the metal band.
    static std::shared_ptr<Mesh> CreateLipstickCase();
    // The coloured stick that sits on the case (from y 0.6 up). Shapes: 0 slanted, 1 rounded, 2 pointed; others
    // are clamped.
    static std::shared_ptr<Mesh> CreateLipstickColor(int shape);
    // A head facing -Z, about 1 across; sub-meshes as kFaceSubMeshes lists; 13 blend shapes, of which kBlinkShape and
    // kLipsShape move (the others are neutral slots).
    static std::shared_ptr<Mesh> CreateFace();
};

}  // namespace lip
