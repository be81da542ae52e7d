/*
 * Registers the component and hands its click to VexoShare's static entry.
 */
#include "services/ShareButton.h"

#include "services/VexoShare.h"

namespace lip {

LIP_REGISTER_COMPONENT(ShareButton)

void ShareButton::Share() { VexoShare::OnShareNative(); }

}  // namespace lip
