/*
 * Counts Life down by the frame time and destroys the owning object on the first update that
 * leaves it at zero or below.
 */
#include "painting/Kroma_DestroyAfterTime.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace lip {

LIP_REGISTER_COMPONENT(Kroma_DestroyAfterTime)

void Kroma_DestroyAfterTime::Update() {
    Life -= Time::deltaTime();
    if (Life <= 0.0f) Destroy(gameObject());
}

}  // namespace lip
