/*
 * Keeps a running total of pixels above the alpha cut-off on one texture by listening to the
 * brush's paint events. The pre-paint handler stores the count inside the stamp's rectangle and
 * the post-paint handler adds the change, so a stamp that lowers alpha makes the total fall. The
 * two events have to arrive as a pair with the same rectangle, because a single stored count links
 * them.
 */
#include "painting/Kroma_CoverageMonitor.h"

#include "painting/Kroma_Brush.h"
#include "painting/Kroma_Gui.h"
#include "painting/Kroma_Helper.h"
#include "platform/assets/Material.h"

namespace lip {

LIP_REGISTER_COMPONENT(Kroma_CoverageMonitor)

std::shared_ptr<Texture2D> KromaMonitorTarget(GameObject* object, int materialIndex, const std::string& name) {
    std::shared_ptr<Material> material = Kroma_Helper::GetMaterial(object, materialIndex);
    return material ? material->GetTexture(name) : nullptr;
}

// The maximum edges are exclusive, so an empty or inverted rectangle gives 0. Alpha equal to
// cutOff does not count.
int64_t Kroma_CoverageMonitor::Count(const Texture2D& texture, const Kroma_Rect& rect, float cutOff) {
    int64_t n = 0;
    for (int y = rect.YMin; y < rect.YMax; ++y)
        for (int x = rect.XMin; x < rect.XMax; ++x)
            if (texture.GetPixel(x, y).a > cutOff) ++n;
    return n;
}

void Kroma_CoverageMonitor::OnEnable() {
    preId_ = Kroma_Brush::OnPrePaint.Add([this](Texture2D* c, const Kroma_Rect& r) { PrePaint(c, r); });
    postId_ = Kroma_Brush::OnPostPaint.Add([this](Texture2D* c, const Kroma_Rect& r) { PostPaint(c, r); });
}

void Kroma_CoverageMonitor::OnDisable() {
    Kroma_Brush::OnPrePaint.Remove(preId_);
    Kroma_Brush::OnPostPaint.Remove(postId_);
    // Kroma_Event numbers its handlers from 1, so 0 stands for no subscription.
    preId_ = postId_ = 0;
}

void Kroma_CoverageMonitor::Update() {
    // Retried each update until a texture turns up; after that, changes to the object, index or
    // name have no effect.
    if (!TargetTexture) TargetTexture = KromaMonitorTarget(TargetGameObject.Get(), MaterialIndex, TextureName);
}

void Kroma_CoverageMonitor::PrePaint(Texture2D* canvas, const Kroma_Rect& rect) {
    // Without the null test, a null canvas would match a target that is still unset and then be
    // dereferenced.
    if (canvas && canvas == TargetTexture.get()) prePaintCoverage = Count(*canvas, rect, CutOff);
}

void Kroma_CoverageMonitor::PostPaint(Texture2D* canvas, const Kroma_Rect& rect) {
    if (canvas && canvas == TargetTexture.get()) TotalCoverage += Count(*canvas, rect, CutOff) - prePaintCoverage;
}

void Kroma_CoverageMonitor::OnGUI() {
    Kroma_Gui::DrawText("Coverage = " + std::to_string(TotalCoverage) + " pixels", TextAnchor::MiddleRight, 15, 15);
}

}  // namespace lip
