#pragma once
// Like Kroma_CoverageMonitor, per colour: each pixel of a stamp's rectangle counts once, for its strongest
// channel of r, g, b and a (the later channel on a tie) when that is at least CutOff; r, g, b, a count as
// colours A, B, C, D.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "painting/Kroma_Rect.h"
#include "platform/assets/Texture2D.h"
#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/RefCodec.h"

namespace lip {

class Kroma_CoverageMonitorRGBA : public Component {
    LIP_COMPONENT(Kroma_CoverageMonitorRGBA, Component)
public:
    float CutOff = 0.1f;
    std::shared_ptr<Texture2D> TargetTexture;
    Ref<GameObject> TargetGameObject;
    int MaterialIndex = 0;
    std::string TextureName = "_MainTex";
    int64_t TotalCoverageA = 0, TotalCoverageB = 0, TotalCoverageC = 0, TotalCoverageD = 0;
    int64_t prePaintCoverageA = 0, prePaintCoverageB = 0, prePaintCoverageC = 0, prePaintCoverageD = 0;

    static std::array<int64_t, 4> Count(const Texture2D& texture, const Kroma_Rect& rect, float cutOff);

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnGUI() override;

    static void Describe(Fields<Kroma_CoverageMonitorRGBA>& f) {
        using C = Kroma_CoverageMonitorRGBA;
        f.Field("CutOff", &C::CutOff).Field("TargetGameObject", &C::TargetGameObject)
            .Field("MaterialIndex", &C::MaterialIndex).Field("TextureName", &C::TextureName)
            .Field("TotalCoverageA", &C::TotalCoverageA).Field("TotalCoverageB", &C::TotalCoverageB)
            .Field("TotalCoverageC", &C::TotalCoverageC).Field("TotalCoverageD", &C::TotalCoverageD);
    }

private:
    void PrePaint(Texture2D* canvas, const Kroma_Rect& rect);
    void PostPaint(Texture2D* canvas, const Kroma_Rect& rect);
    int preId_ = 0, postId_ = 0;
};

}  // namespace lip
