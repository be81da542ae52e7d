#pragma once
// Counts the pixels that painting has lifted above CutOff alpha on one texture since the monitor started, by
// counting each stamp's rectangle before and after the stamp.
#include <cstdint>
#include <memory>
#include <string>

#include "painting/Kroma_Rect.h"
#include "platform/assets/Texture2D.h"
#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/RefCodec.h"

namespace lip {

class Kroma_CoverageMonitor : public Component {
    LIP_COMPONENT(Kroma_CoverageMonitor, Component)
public:
    float CutOff = 0.1f;
    std::shared_ptr<Texture2D> TargetTexture;  // taken from TargetGameObject's material while unset
    Ref<GameObject> TargetGameObject;
    int MaterialIndex = 0;
    std::string TextureName = "_MainTex";
    int64_t TotalCoverage = 0;
    int64_t prePaintCoverage = 0;

    // Pixels of the rectangle whose alpha is above the cut-off.
    static int64_t Count(const Texture2D& texture, const Kroma_Rect& rect, float cutOff);

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnGUI() override;

    static void Describe(Fields<Kroma_CoverageMonitor>& f) {
        using C = Kroma_CoverageMonitor;
        f.Field("CutOff", &C::CutOff).Field("TargetGameObject", &C::TargetGameObject)
            .Field("MaterialIndex", &C::MaterialIndex).Field("TextureName", &C::TextureName)
            .Field("TotalCoverage", &C::TotalCoverage);
    }

private:
    void PrePaint(Texture2D* canvas, const Kroma_Rect& rect);
    void PostPaint(Texture2D* canvas, const Kroma_Rect& rect);
    int preId_ = 0, postId_ = 0;
};

// Finds the monitors' texture the way both do: from the object's material, under the texture name.
std::shared_ptr<Texture2D> KromaMonitorTarget(GameObject* object, int materialIndex, const std::string& name);

}  // namespace lip
