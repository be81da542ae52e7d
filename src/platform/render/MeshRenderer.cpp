#include "platform/render/MeshRenderer.h"

#include "platform/core/ComponentType.h"
#include "platform/core/World.h"
#include "platform/render/MeshFilter.h"

namespace lip {

LIP_REGISTER_COMPONENT(MeshRenderer)
LIP_TRACK_LIVE(MeshRenderer);

MeshFilter* MeshRenderer::filter() const {
    const GameObject* go = gameObject();
    if (!go) return nullptr;
    // Any join, destroy mark or removal on the object moves its revision, so a cached pointer is never stale.
    if (filterRevision_ != go->componentsRevision()) {
        filter_ = go->GetComponent<MeshFilter>();
        filterRevision_ = go->componentsRevision();
    }
    return filter_;
}

}  // namespace lip
