#pragma once
// A brush record and the stamping of it. Stamping goes through class-wide working state that the blend routines
// read, so it is not re-entrant: one stamp at a time, on the main thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "painting/Kroma_BlendMode.h"
#include "painting/Kroma_Event.h"
#include "painting/Kroma_Matrix.h"
#include "painting/Kroma_Rect.h"
#include "platform/assets/Assets.h"
#include "platform/assets/Texture2D.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Math.h"

namespace lip {

template <>
struct EnumNames<Kroma_BlendMode> {
    static constexpr bool defined = true;
    static constexpr std::string_view names[] = {"AlphaBlend",       "AlphaBlendRgb", "AlphaErase", "AdditiveBlend",
                                                 "SubtractiveBlend", "NormalBlend",   "Replace"};
};

class Kroma_Brush {
public:
    using IntList = std::shared_ptr<std::vector<int32_t>>;

    std::string Name = "Default";
    float Opacity = 1.0f;
    float Angle = 0.0f;  // radians
    Vector2 Offset{0.0f, 0.0f};
    Vector2 Size{10.0f, 10.0f};
    Kroma_BlendMode Blend = Kroma_BlendMode::AlphaBlend;
    std::shared_ptr<Texture2D> Shape;
    lip::Color Color{1.0f, 1.0f, 1.0f, 1.0f};
    Vector2 Direction{0.0f, 0.0f};
    std::shared_ptr<Texture2D> Detail;
    Vector2 DetailScale{0.5f, 0.5f};

    // Raised around every stamp that gets past the rectangle test, with the canvas and the clamped rectangle.
    static Kroma_Event<Texture2D*, const Kroma_Rect&> OnPrePaint;
    static Kroma_Event<Texture2D*, const Kroma_Rect&> OnPostPaint;

    // Working state of the current stamp, read by the blend routines.
    static Texture2D* canvas;
    static int32_t canvasW;
    static int32_t canvasH;
    static Kroma_Rect rect;
    static Kroma_Matrix matrix;
    static Kroma_Matrix inverse;
    static float opacity;
    static lip::Color color;
    static Vector2 direction;
    static Texture2D* shape;
    static Texture2D* detail;
    static Vector2 detailScale;

    // Fill bookkeeping handed along the paint path. Nothing adds to these lists or reads them yet; they exist so
    // a coverage measure can be added without changing any caller.
    static IntList curentxval;  // stays null
    static IntList yval;
    static IntList valx;
    static IntList valy;
    static IntList currentlist;

    // The shared brush, made with the defaults on first use.
    static Kroma_Brush* TempInstance();
    // Copies this brush into the shared one and returns it, so a caller can alter a copy for one stamp.
    Kroma_Brush* GetTempClone() const;
    void CopyTo(Kroma_Brush* other) const;

    // Stamps once. A canvas in a format without pixel access raises Kroma_Exception.
    void Paint(Texture2D* canvas, const Kroma_Matrix& matrix) const;
    // The stamp's pixel rectangle from the working matrix, clamped to the canvas; false when the stamp has no area
    // (a flat box, or a singular matrix).
    bool CalculateRect(Kroma_Rect& rect) const;

    static bool IsInsideShape(const Kroma_Matrix& inverse, int x, int y, Vector2& shapeCoord);
    // Bilinear sample with both coordinates wrapped into 0..1 (the remainder keeps the dividend's sign, and the
    // texture's own wrap mode handles what is left below 0).
    static lip::Color SampleRepeat(const Texture2D* texture, float u, float v);
    static void CountFill(const IntList& list);
    static void onreset();

    // Scenes set brushes field by field; Angle is in radians there too.
    static void Describe(RecordFields<Kroma_Brush>& f) {
        using B = Kroma_Brush;
        f.Field("Name", &B::Name).Field("Opacity", &B::Opacity).Field("Angle", &B::Angle).Field("Offset", &B::Offset)
            .Field("Size", &B::Size).Field("Blend", &B::Blend).Field("Shape", &B::Shape).Field("Color", &B::Color)
            .Field("Direction", &B::Direction).Field("Detail", &B::Detail).Field("DetailScale", &B::DetailScale);
    }
};

}  // namespace lip
