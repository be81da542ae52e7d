#pragma once
// The root of a UI tree, drawn over the screen. It scales with the screen: a canvas authored for
// referenceResolution keeps its layout on other sizes, matching the width (match 0), the height (match 1) or a
// blend of both in log space. Its own rectangle is the screen in canvas units, centred on the screen.
// A root canvas keeps its transform at the screen's centre, scaled by scaleFactor, so the world position of any
// widget under it is its screen position in pixels: code may place widgets at pointer or projected points
// directly. It follows the screen once per frame (UiEventSystem) and whenever its geometry is asked for.
// Widgets are drawn, and hit, in hierarchy order: later siblings above earlier ones, children above their parent;
// canvases by sortingOrder.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Math.h"

namespace lip {

class World;

class Canvas : public Component {
    LIP_COMPONENT(Canvas, Component)
public:
    Vector2 referenceResolution{1080, 1920};
    float matchWidthOrHeight = 0.5f;
    int sortingOrder = 0;

    // Screen pixels per canvas unit.
    float scaleFactor() const;
    // The screen in canvas units.
    Vector2 size() const;
    // A point in the canvas's local space (origin at the screen centre) to screen pixels, and back.
    Vector2 CanvasToScreen(Vector2 p) const;
    Vector2 ScreenToCanvas(Vector2 p) const;
    // Places a root canvas over the screen as it is now.
    void SyncToScreen() const;
    bool isRootCanvas() const;
    // The world's enabled root canvases by sortingOrder, then in hierarchy order: the order they are drawn in, so
    // the last one drawn at a point takes the hit there. Rebuilt only when canvases come or go or the hierarchy
    // changes; valid until the next change.
    static const std::vector<Canvas*>& RootsInDrawOrder(World& world);

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(Fields<Canvas>& f) {
        f.Field("referenceResolution", &Canvas::referenceResolution)
            .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight).Field("sortingOrder", &Canvas::sortingOrder);
    }
};

}  // namespace lip
