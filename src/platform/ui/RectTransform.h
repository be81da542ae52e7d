#pragma once
// The layout rectangle of a UI widget, placed inside its parent's rectangle (or the canvas, or the screen).
//
// The anchors are points of the parent's rectangle, 0..1 from its bottom-left. The widget's size is the span
// between its anchors plus sizeDelta; its pivot (0..1 of its own size) sits at the anchor reference point plus
// anchoredPosition, where the reference point is the anchors' span taken at the pivot. With both anchors at one
// point, sizeDelta is simply the size and anchoredPosition the pivot's offset from that point.
//
// The widget's local position (its Transform's, x and y) is the one stored value: anchoredPosition is derived
// from it, so a tween that moves the local position moves the widget, and changing the anchors keeps
// anchoredPosition, as layouts expect. Units are canvas units (screen pixels over the canvas scale).
#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Math.h"
#include "platform/motion/AnimationTarget.h"

namespace lip {

class Canvas;

class RectTransform : public Component, public AnimationTarget {
    LIP_COMPONENT(RectTransform, Component)
public:
    Vector2 anchorMin() const { return anchorMin_; }
    Vector2 anchorMax() const { return anchorMax_; }
    Vector2 pivot() const { return pivot_; }
    Vector2 sizeDelta() const { return sizeDelta_; }
    void SetAnchorMin(Vector2 a);
    void SetAnchorMax(Vector2 a);
    void SetPivot(Vector2 p);
    void SetSizeDelta(Vector2 s) { sizeDelta_ = s; }

    Vector2 anchoredPosition() const;
    void SetAnchoredPosition(Vector2 p);
    Vector3 localPosition() const;
    void SetLocalPosition(Vector3 p);

    // The rectangle in its own local space, relative to the pivot.
    Rect rect() const;
    // The rectangle of what it is laid out in: the parent widget, the canvas, or the whole screen.
    Rect parentRect() const;
    // The closest canvas at or above this widget, or null.
    Canvas* canvas() const;
    // Its rectangle on the screen, in pixels from the bottom-left (the bounds, should it be rotated).
    Rect ScreenRect() const;
    bool ContainsScreenPoint(Vector2 screenPoint) const { return ScreenRect().Contains(screenPoint); }

    // Clips can drive "anchoredPosition" and "sizeDelta" (two values each).
    int FindAnimatedProperty(std::string_view property, int& width) override;
    void SetAnimatedProperty(int id, const float* values, int count) override;

    void OnFieldsLoaded() override;

    static void Describe(Fields<RectTransform>& f) {
        // Anchors, pivot and size come before anchoredPosition, which is placed through them.
        f.Property("anchorMin", &RectTransform::anchorMin, &RectTransform::SetAnchorMin)
            .Property("anchorMax", &RectTransform::anchorMax, &RectTransform::SetAnchorMax)
            .Property("pivot", &RectTransform::pivot, &RectTransform::SetPivot)
            .Property("sizeDelta", &RectTransform::sizeDelta, &RectTransform::SetSizeDelta)
            .Property("anchoredPosition", &RectTransform::anchoredPosition, &RectTransform::LoadAnchoredPosition);
    }

private:
    // The anchor reference point in the parent's local space.
    Vector2 AnchorReference() const;
    // A loaded position is placed again once the whole tree is loaded, when every rectangle above it has its
    // loaded values. That happens at load, not on first activation, so a position set on a widget that has never
    // been active stays.
    void LoadAnchoredPosition(Vector2 p);

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 sizeDelta_{100, 100};
    Vector2 loadedPosition_;
    bool hasLoadedPosition_ = false;
};

}  // namespace lip
