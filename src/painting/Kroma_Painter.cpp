/*
 * Stamps brushes onto one bound canvas and postpones the texture upload until Apply. SetCanvas has
 * to bind a texture first. The Paint overloads then narrow a tree hit to a UV, the UV to a pixel
 * position and that to a matrix, and the matrix form does the stamping. That form also sets Dirty
 * and grows DirtyRect, the state Apply reads and resets.
 */
#include "painting/Kroma_Painter.h"

#include <utility>

#include "painting/Kroma_Exception.h"
#include "painting/Kroma_Helper.h"
#include "painting/Kroma_Result.h"
#include "platform/assets/Material.h"

namespace lip {

// Callers share one canvas binding and dirty state here, so Apply belongs before the next
// SetCanvas: binding another texture drops the pending rectangle of the old one.
Kroma_Painter* Kroma_Painter::TempInstance() {
    static Kroma_Painter* instance = new Kroma_Painter();  // lives for the whole run
    return instance;
}

void Kroma_Painter::SetCanvas(std::shared_ptr<Texture2D> texture, Vector2 tiling, Vector2 offset) {
    if (texture && tiling.x != 0.0f && tiling.y != 0.0f) {
        if (!Kroma_Helper::IsWritableFormat(texture->format()))
            throw Kroma_Exception("Trying to paint a non-writable texture");
        // Another canvas gets a whole upload at the next Apply, as nothing of it has been sent.
        if (texture != Canvas) DirtyRect.Clear();
        // The move empties texture, so the comparison with Canvas has to come first.
        Canvas = std::move(texture);
        Tiling = tiling;
        Offset = offset;
        return;
    }
    // Dirty may stay set here; Apply ignores it while no canvas is bound.
    Canvas = nullptr;
}

void Kroma_Painter::SetCanvas(GameObject* gameObject, std::string_view textureName, int materialIndex) {
    std::shared_ptr<Material> material = Kroma_Helper::GetMaterial(gameObject, materialIndex);
    if (material)
        SetCanvas(material->GetTexture(textureName), material->GetTextureScale(textureName),
                  material->GetTextureOffset(textureName));
    else
        SetCanvas(nullptr, {0.0f, 0.0f}, {0.0f, 0.0f});
}

bool Kroma_Painter::Paint(const Kroma_Brush* brush, const std::vector<Kroma_Result*>* results, Kroma_CoordType coord) {
    if (!results || results->empty()) return false;
    bool painted = false;
    // Every hit is stamped, even after one has succeeded; null entries count as not painted.
    for (const Kroma_Result* r : *results)
        if (Paint(brush, r, coord)) painted = true;
    return painted;
}

bool Kroma_Painter::Paint(const Kroma_Brush* brush, const Kroma_Result* result, Kroma_CoordType coord) {
    if (!result) return false;
    return Paint(brush, result->GetUV(coord));
}

bool Kroma_Painter::Paint(const Kroma_Brush* brush, Vector2 uv) {
    if (!Canvas) return false;
    Vector2 p = Kroma_Helper::CalculatePixelFromCoord(uv, Tiling, Offset, Canvas->width(), Canvas->height());
    return Paint(brush, p.x, p.y);
}

bool Kroma_Painter::Paint(const Kroma_Brush* brush, float x, float y) {
    if (!brush) return false;
    // The brush offset is in canvas pixels: position (100, 50) with offset (4, -2) centres the
    // matrix input on (104, 48).
    Kroma_Matrix m =
        Kroma_Helper::CreateMatrix({brush->Offset.x + x, brush->Offset.y + y}, brush->Size, brush->Angle);
    return Paint(brush, m);
}

bool Kroma_Painter::Paint(const Kroma_Brush* brush, const Kroma_Matrix& matrix) {
    if (!brush || !Canvas) return false;
    // Hold the canvas for the stamp: a paint handler may swap this painter's canvas.
    std::shared_ptr<Texture2D> canvas = Canvas;
    brush->Paint(canvas.get(), matrix);
    Dirty = true;
    Kroma_Rect stamped;
    // Kroma_Brush::canvas is static, so the rectangle is added only while it still names the
    // texture stamped here.
    if (Kroma_Brush::canvas == canvas.get() && brush->CalculateRect(stamped)) DirtyRect.Add(stamped);
    return true;
}

bool Kroma_Painter::PaintCustom(const Kroma_Brush* brush, Vector2 uv, const Kroma_Brush::IntList& valx) {
    if (!Canvas) return false;
    Vector2 p = Kroma_Helper::CalculatePixelFromCoord(uv, Tiling, Offset, Canvas->width(), Canvas->height());
    // This ends in the matrix form of Paint, so Dirty is set and Apply uploads the stamp despite
    // the false result.
    PaintXy(brush, p.x, p.y, valx);
    return false;
}

bool Kroma_Painter::PaintXy(const Kroma_Brush* brush, float x, float y, const Kroma_Brush::IntList&) {
    Paint(brush, x, y);
    return false;
}

void Kroma_Painter::Apply() {
    if (Canvas && Dirty) {
        Dirty = false;
        // Dirty without a rectangle means the covered area is unknown or the canvas was changed,
        // so the whole texture goes up.
        if (DirtyRect.IsSet()) Canvas->ApplyRegion(DirtyRect.XMin, DirtyRect.YMin, DirtyRect.XMax, DirtyRect.YMax);
        else Canvas->Apply();
        DirtyRect.Clear();
    }
}

}  // namespace lip
