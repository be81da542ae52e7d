/*
 * Keeps four running pixel totals for one texture, one per colour channel, fed by the brush's
 * paint events. Before a stamp it stores the four counts of the stamp's rectangle, and afterwards
 * it adds the differences to the totals. Painting one colour over another therefore moves pixels
 * between totals: 40 pixels going from A to B lower A by 40 and raise B by 40. The texture lookup
 * is shared with Kroma_CoverageMonitor.
 */
#include "painting/Kroma_CoverageMonitorRGBA.h"

#include "painting/Kroma_Brush.h"
#include "painting/Kroma_CoverageMonitor.h"
#include "painting/Kroma_Gui.h"

namespace lip {

LIP_REGISTER_COMPONENT(Kroma_CoverageMonitorRGBA)

std::array<int64_t, 4> Kroma_CoverageMonitorRGBA::Count(const Texture2D& texture, const Kroma_Rect& rect,
                                                        float cutOff) {
    std::array<int64_t, 4> n{};
    for (int y = rect.YMin; y < rect.YMax; ++y)
        for (int x = rect.XMin; x < rect.XMax; ++x) {
            const Color c = texture.GetPixel(x, y);
            const float v[4] = {c.r, c.g, c.b, c.a};
            int best = -1;
            // The bar starts at the cut-off and rises to each channel that reaches it. With cutOff
            // 0.1, the pixel (0.5, 0.5, 0.2, 0.3) first picks r, then g on the tie, and b and a
            // fall short, so n[1] goes up.
            float top = cutOff;
            for (int k = 0; k < 4; ++k)
                if (v[k] >= top) {
                    best = k;
                    top = v[k];
                }
            // With no channel at the cut-off, best is still -1 and the pixel counts for no colour.
            if (best >= 0) ++n[static_cast<size_t>(best)];
        }
    return n;
}

void Kroma_CoverageMonitorRGBA::OnEnable() {
    preId_ = Kroma_Brush::OnPrePaint.Add([this](Texture2D* c, const Kroma_Rect& r) { PrePaint(c, r); });
    postId_ = Kroma_Brush::OnPostPaint.Add([this](Texture2D* c, const Kroma_Rect& r) { PostPaint(c, r); });
}

void Kroma_CoverageMonitorRGBA::OnDisable() {
    Kroma_Brush::OnPrePaint.Remove(preId_);
    Kroma_Brush::OnPostPaint.Remove(postId_);
    preId_ = postId_ = 0;
}

void Kroma_CoverageMonitorRGBA::Update() {
    if (!TargetTexture) TargetTexture = KromaMonitorTarget(TargetGameObject.Get(), MaterialIndex, TextureName);
}

void Kroma_CoverageMonitorRGBA::PrePaint(Texture2D* canvas, const Kroma_Rect& rect) {
    // The null test also covers the time before a target is found, when a null canvas would
    // compare equal to it.
    if (!canvas || canvas != TargetTexture.get()) return;
    const auto n = Count(*canvas, rect, CutOff);
    prePaintCoverageA = n[0];
    prePaintCoverageB = n[1];
    prePaintCoverageC = n[2];
    prePaintCoverageD = n[3];
}

void Kroma_CoverageMonitorRGBA::PostPaint(Texture2D* canvas, const Kroma_Rect& rect) {
    if (!canvas || canvas != TargetTexture.get()) return;
    const auto n = Count(*canvas, rect, CutOff);
    // These differences rely on the counts PrePaint stored for the same stamp, and can be
    // negative.
    TotalCoverageA += n[0] - prePaintCoverageA;
    TotalCoverageB += n[1] - prePaintCoverageB;
    TotalCoverageC += n[2] - prePaintCoverageC;
    TotalCoverageD += n[3] - prePaintCoverageD;
}

void Kroma_CoverageMonitorRGBA::OnGUI() {
    Kroma_Gui::DrawText("Color A = " + std::to_string(TotalCoverageA) + " pixels\n" + "Color B = " +
                            std::to_string(TotalCoverageB) + " pixels\n" + "Color C = " +
                            std::to_string(TotalCoverageC) + " pixels\n" + "Color D = " +
                            std::to_string(TotalCoverageD) + " pixels",
                        TextAnchor::MiddleRight, 15, 15);
}

}  // namespace lip
