#include "services/VexoShare.h"

#include "platform/core/Log.h"

namespace lip {

LIP_REGISTER_COMPONENT(VexoShare)

VexoShare* VexoShare::instance = nullptr;

void VexoShare::Awake() { instance = this; }

void VexoShare::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void VexoShare::OnShareNative() { Log::Info("VexoShare: share requested; no share sheet connected"); }

}  // namespace lip
