#include "services/VexoUI.h"

#include "platform/core/Log.h"

namespace lip {

LIP_REGISTER_COMPONENT(VexoUI)

VexoUI* VexoUI::instance = nullptr;

void VexoUI::Awake() { instance = this; }

void VexoUI::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void VexoUI::ShowToastMsg(const std::string& msg) { Log::Info("VexoUI: toast \"" + msg + "\"; no overlay built"); }
void VexoUI::ShowMoreGames() { Log::Info("VexoUI: more games requested; no overlay built"); }
void VexoUI::ShowExitAd() { Log::Info("VexoUI: exit ad requested; no overlay built"); }
void VexoUI::ButtonCloseExitPic() { Log::Info("VexoUI: exit ad closed; no overlay built"); }
void VexoUI::ShowBigAd() { Log::Info("VexoUI: big ad requested; no overlay built"); }

}  // namespace lip
