#pragma once
// Stamps its brush every frame where the segment from Start to End first meets a paintable surface (or on every
// surface it crosses). The painting finish carries both points on the lipstick tip, and the character sets the
// brush colour as the walk goes on.
#include "painting/Kroma_Brush.h"
#include "painting/Kroma_Group.h"
#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/RefCodec.h"
#include "platform/core/Transform.h"

namespace lip {

enum class NearestOrAll : int32_t { Nearest = 0, All = 1 };
template <>
struct EnumNames<NearestOrAll> {
    static constexpr bool defined = true;
    static constexpr std::string_view names[] = {"Nearest", "All"};
};

class Kroma_PaintBetween : public Component {
    LIP_COMPONENT(Kroma_PaintBetween, Component)
public:
    int LayerMask = -1;
    Kroma_GroupMask GroupMask = -1;
    Ref<Transform> Start;
    Ref<Transform> End;
    NearestOrAll Paint = NearestOrAll::Nearest;
    Kroma_Brush Brush;

    void Update() override;

    static void Describe(Fields<Kroma_PaintBetween>& f) {
        using P = Kroma_PaintBetween;
        f.Field("LayerMask", &P::LayerMask).Field("GroupMask", &P::GroupMask).Field("Start", &P::Start)
            .Field("End", &P::End).Field("Paint", &P::Paint).Field("Brush", &P::Brush);
    }
};

}  // namespace lip
