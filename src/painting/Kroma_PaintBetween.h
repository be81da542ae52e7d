#pragma once
// Holds the brush that the painting finish paints with; the character sets its colour as the spline walk goes on.
// The per-frame painting between two points builds on this class.
#include "painting/Kroma_Brush.h"
#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"

namespace lip {

class Kroma_PaintBetween : public Component {
    LIP_COMPONENT(Kroma_PaintBetween, Component)
public:
    Kroma_Brush Brush;

    lip::Color brushColor() const { return Brush.Color; }
    void SetBrushColor(lip::Color c) { Brush.Color = c; }

    static void Describe(Fields<Kroma_PaintBetween>& f) {
        f.Property("brushColor", &Kroma_PaintBetween::brushColor, &Kroma_PaintBetween::SetBrushColor);
    }
};

}  // namespace lip
