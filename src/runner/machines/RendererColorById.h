#pragma once
// One material slot of a renderer, for machines that tint more than a renderer's first material.
#include "platform/core/ComponentType.h"
#include "platform/core/FieldCodec.h"
#include "platform/render/Renderer.h"

namespace lip {

struct RendererColorById {
    Ref<Renderer> ren;
    int matId = 0;

    static void Describe(RecordFields<RendererColorById>& f) {
        f.Field("ren", &RendererColorById::ren).Field("matId", &RendererColorById::matId);
    }
};

}  // namespace lip
