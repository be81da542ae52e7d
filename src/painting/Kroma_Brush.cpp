/*
 * Turns a brush record and a matrix into one stamp on a texture. Paint copies the record into
 * class-wide statics, works out the pixel rectangle, then runs the blend routine for the mode
 * between the two notifications. The blend routines take no arguments and read those statics, so
 * the statics must be complete before the dispatch and must not change owner during it; the
 * stamping flag enforces this. The matrix maps the unit square to canvas pixels, and its inverse
 * takes pixels back to shape coordinates.
 */
#include "painting/Kroma_Brush.h"

#include <cmath>

#include "painting/Kroma_Exception.h"
#include "platform/core/Log.h"

namespace lip {

Kroma_Event<Texture2D*, const Kroma_Rect&> Kroma_Brush::OnPrePaint;
Kroma_Event<Texture2D*, const Kroma_Rect&> Kroma_Brush::OnPostPaint;

Texture2D* Kroma_Brush::canvas = nullptr;
int32_t Kroma_Brush::canvasW = 0;
int32_t Kroma_Brush::canvasH = 0;
Kroma_Rect Kroma_Brush::rect;
Kroma_Matrix Kroma_Brush::matrix;
Kroma_Matrix Kroma_Brush::inverse;
float Kroma_Brush::opacity = 0.0f;
lip::Color Kroma_Brush::color;
Vector2 Kroma_Brush::direction;
Texture2D* Kroma_Brush::shape = nullptr;
Texture2D* Kroma_Brush::detail = nullptr;
Vector2 Kroma_Brush::detailScale;

Kroma_Brush::IntList Kroma_Brush::curentxval;
Kroma_Brush::IntList Kroma_Brush::yval = std::make_shared<std::vector<int32_t>>();
Kroma_Brush::IntList Kroma_Brush::valx = std::make_shared<std::vector<int32_t>>();
Kroma_Brush::IntList Kroma_Brush::valy = std::make_shared<std::vector<int32_t>>();
Kroma_Brush::IntList Kroma_Brush::currentlist = std::make_shared<std::vector<int32_t>>();

namespace {
// Set while a stamp runs, so a paint handler that stamps again can't overwrite the working state mid-walk.
bool stamping = false;

// Clearing the flag in the destructor covers the early return for an empty stamp and an exception
// from a handler; otherwise each later stamp would be refused.
struct StampGuard {
    StampGuard() { stamping = true; }
    ~StampGuard() { stamping = false; }
};
}  // namespace

Kroma_Brush* Kroma_Brush::TempInstance() {
    static Kroma_Brush* instance = new Kroma_Brush();  // lives for the whole run
    return instance;
}

// There is one shared brush, so the next call overwrites what an earlier caller still holds.
Kroma_Brush* Kroma_Brush::GetTempClone() const {
    Kroma_Brush* temp = TempInstance();
    CopyTo(temp);
    return temp;
}

// Shape and Detail are shared with the source, not duplicated. A field added to the brush has to
// be added here too, or temporary clones lose it.
void Kroma_Brush::CopyTo(Kroma_Brush* other) const {
    if (!other || other == this) return;
    other->Name = Name;
    other->Opacity = Opacity;
    other->Angle = Angle;
    other->Offset = Offset;
    other->Size = Size;
    other->Blend = Blend;
    other->Shape = Shape;
    other->Color = Color;
    other->Direction = Direction;
    other->Detail = Detail;
    other->DetailScale = DetailScale;
}

void Kroma_Brush::Paint(Texture2D* target, const Kroma_Matrix& stampMatrix) const {
    if (!target) return;
    if (!target->IsWritable()) throw Kroma_Exception("Trying to paint a non-writable texture");
    // Tested before any static is written, so the refused stamp leaves the outer one's state
    // intact.
    if (stamping) {
        Log::Error("Kroma_Brush: a stamp was started from inside another stamp's paint notification; it was skipped");
        return;
    }
    StampGuard guard;

    // CalculateRect reads the matrix and the canvas size from the statics, so these come first.
    canvas = target;
    canvasW = target->width();
    canvasH = target->height();
    matrix = stampMatrix;
    if (!CalculateRect(rect)) return;

    // Taken only after CalculateRect has ruled out a zero determinant.
    inverse = matrix.Inverse();
    opacity = Opacity;
    // A fresh copy for each stamp, because the blend routines scale its alpha in place.
    color = Color;
    direction = Direction;
    // Borrowed pointers: this brush's shared pointers must keep the textures alive until the walk
    // ends.
    shape = Shape.get();
    detail = Detail.get();
    detailScale = DetailScale;

    // A stamp wholly off the canvas also gets here, with an empty rectangle, so handlers must cope
    // with zero width or height.
    if (OnPrePaint.HasListeners()) OnPrePaint.Invoke(target, rect);
    switch (Blend) {
        case Kroma_BlendMode::AlphaBlend: Kroma_Blend::AlphaBlend::Paint(); break;
        case Kroma_BlendMode::AlphaBlendRgb: Kroma_Blend::AlphaBlendRGB::Paint(); break;
        case Kroma_BlendMode::AlphaErase: Kroma_Blend::AlphaErase::Paint(); break;
        case Kroma_BlendMode::AdditiveBlend: Kroma_Blend::AdditiveBlend::Paint(); break;
        case Kroma_BlendMode::SubtractiveBlend: Kroma_Blend::SubtractiveBlend::Paint(); break;
        case Kroma_BlendMode::NormalBlend: Kroma_Blend::NormalBlend::Paint(); break;
        case Kroma_BlendMode::Replace: Kroma_Blend::Replace::Paint(); break;
        default: break;  // an unknown mode draws nothing but still reports the stamp
    }
    if (OnPostPaint.HasListeners()) OnPostPaint.Invoke(target, rect);
}

namespace {
// The limits are compared as floats before the cast, since converting an out-of-range float to an
// integer is undefined. With hi = 512, 3.7 gives 3, -2.5 gives 0 and 900 gives 512.
int32_t FloorClamped(float v, int32_t hi) {
    float f = std::floor(v);
    return f <= 0.0f ? 0 : (f >= static_cast<float>(hi) ? hi : static_cast<int32_t>(f));
}
int32_t CeilClamped(float v, int32_t hi) {
    float f = std::ceil(v);
    return f <= 0.0f ? 0 : (f >= static_cast<float>(hi) ? hi : static_cast<int32_t>(f));
}
}  // namespace

bool Kroma_Brush::CalculateRect(Kroma_Rect& out) const {
    // A turned stamp is a slanted quad, so all four corners are needed to find its upright
    // bounding box.
    const Vector2 corners[4] = {matrix.MultiplyPoint(0.0f, 0.0f), matrix.MultiplyPoint(1.0f, 0.0f),
                                matrix.MultiplyPoint(1.0f, 1.0f), matrix.MultiplyPoint(0.0f, 1.0f)};
    Vector2 mn = corners[0], mx = corners[0];
    for (const Vector2& c : corners) {
        // A NaN corner means the matrix is unusable; treat it like a stamp of no area.
        if (std::isnan(c.x) || std::isnan(c.y)) return false;
        mn.x = std::min(mn.x, c.x);
        mn.y = std::min(mn.y, c.y);
        mx.x = std::max(mx.x, c.x);
        mx.y = std::max(mx.y, c.y);
    }
    if (!(mx.x > mn.x) || !(mx.y > mn.y)) return false;
    // A singular matrix (a size of 0 on one side, turned so its box is not flat) covers no area either. Its
    // inverse would fall back to the identity and paint pixel (0, 0) wherever the box reaches it.
    if (matrix.Determinant() == 0.0f) return false;
    // Rounding outwards keeps partly covered pixels: 2.3 to 5.1 becomes 2 to 6. The upper bounds
    // can equal the canvas size, so they are one past the last pixel.
    out.XMin = FloorClamped(mn.x, canvasW);
    out.XMax = CeilClamped(mx.x, canvasW);
    out.YMin = FloorClamped(mn.y, canvasH);
    out.YMax = CeilClamped(mx.y, canvasH);
    return true;
}

// The range is half open, so a coordinate of exactly 1 is outside. shapeCoord is written even when
// the answer is false.
bool Kroma_Brush::IsInsideShape(const Kroma_Matrix& inv, int x, int y, Vector2& shapeCoord) {
    shapeCoord = inv.MultiplyPoint(static_cast<float>(x), static_cast<float>(y));
    return shapeCoord.x >= 0.0f && shapeCoord.x < 1.0f && shapeCoord.y >= 0.0f && shapeCoord.y < 1.0f;
}

lip::Color Kroma_Brush::SampleRepeat(const Texture2D* texture, float u, float v) {
    // White stands in for a missing texture; otherwise a coordinate of 2.75 samples at 0.75.
    if (!texture) return lip::Color::White();
    return texture->GetPixelBilinear(std::fmod(u, 1.0f), std::fmod(v, 1.0f));
}

void Kroma_Brush::CountFill(const IntList& list) {
    // Only the shared pointer moves; the numbers are not copied, so both names then refer to the
    // same list.
    if (list != currentlist) currentlist = list;
}

void Kroma_Brush::onreset() {
    if (valx && valy) {
        valx->clear();
        valy->clear();
    }
}

}  // namespace lip
