#pragma once
// Binds brush stamps to one canvas: turns UVs and tree hits into pixels, stamps, and uploads the canvas once per
// Apply however many stamps went in.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "painting/Kroma_Brush.h"
#include "painting/Kroma_CoordType.h"
#include "painting/Kroma_Matrix.h"
#include "painting/Kroma_Rect.h"
#include "platform/assets/Texture2D.h"
#include "platform/core/Math.h"

namespace lip {

class GameObject;
class Kroma_Result;

class Kroma_Painter {
public:
    bool Dirty = false;
    Kroma_Rect DirtyRect;  // what the stamps since the last upload covered
    std::shared_ptr<Texture2D> Canvas;
    Vector2 Tiling{1.0f, 1.0f};
    Vector2 Offset{0.0f, 0.0f};

    // The shared painter, made on first use.
    static Kroma_Painter* TempInstance();

    bool IsReady() const { return Canvas != nullptr && Tiling.x != 0.0f && Tiling.y != 0.0f; }

    // Takes the texture as canvas when it is present and the tiling has no zero component; otherwise the painter
    // is left without one. A texture in a format without pixel access raises Kroma_Exception and the painter
    // keeps its previous canvas.
    void SetCanvas(std::shared_ptr<Texture2D> texture, Vector2 tiling, Vector2 offset);
    // The texture under textureName of the object's shared material at materialIndex, with that slot's scale
    // and offset; without such a material the painter is left without a canvas.
    void SetCanvas(GameObject* gameObject, std::string_view textureName, int materialIndex);

    // Each form returns whether a stamp went onto the canvas.
    bool Paint(const Kroma_Brush* brush, const std::vector<Kroma_Result*>* results, Kroma_CoordType coord);
    bool Paint(const Kroma_Brush* brush, const Kroma_Result* result, Kroma_CoordType coord);
    bool Paint(const Kroma_Brush* brush, Vector2 uv);
    bool Paint(const Kroma_Brush* brush, float x, float y);
    bool Paint(const Kroma_Brush* brush, const Kroma_Matrix& matrix);
    // Like Paint(brush, uv) and Paint(brush, x, y), for surfaces that carry a fill list; they always answer
    // false. The list rides along unused.
    bool PaintCustom(const Kroma_Brush* brush, Vector2 uv, const Kroma_Brush::IntList& valx);
    bool PaintXy(const Kroma_Brush* brush, float x, float y, const Kroma_Brush::IntList& valx);

    // Uploads the canvas if anything was stamped since the last upload: only the rectangle the stamps covered.
    void Apply();
};

}  // namespace lip
