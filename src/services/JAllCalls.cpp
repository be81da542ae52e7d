/*
 * Forwards UI calls to VexoBridge and VexoShare, and keeps the player's age in Prefs, answering
 * DefaultUserAge until one is stored. Awake publishes the component through instance and OnDestroy
 * withdraws it.
 */
#include "services/JAllCalls.h"

#include "game/GameData.h"
#include "platform/core/SettingsStore.h"
#include "services/VexoBridge.h"
#include "services/VexoShare.h"

namespace lip {

LIP_REGISTER_COMPONENT(JAllCalls)

JAllCalls* JAllCalls::instance = nullptr;

void JAllCalls::Awake() { instance = this; }

void JAllCalls::OnDestroy() {
    // A later component may have taken the slot in its own Awake; destroying the older one must
    // not clear it.
    if (instance == this) instance = nullptr;
}

int JAllCalls::GetAge() { return Prefs::GetInt(GameKeys::UserAge, GameKeys::DefaultUserAge); }
void JAllCalls::SetAge(int age) { Prefs::SetInt(GameKeys::UserAge, age); }

void JAllCalls::OnWhatsAppShare() { VexoShare::OnShareNative(); }

void JAllCalls::ShowMoreGames() { VexoBridge::ShowMoreGames(); }
void JAllCalls::OnRate() { VexoBridge::Rate(); }
void JAllCalls::ShowLoadingAds() { VexoBridge::ShowInterstialAd(); }
void JAllCalls::ShowDirectAds() { VexoBridge::ShowInterstialAd(); }
void JAllCalls::ShowBanner() { VexoBridge::ShowBanner(); }
void JAllCalls::HideBanner() { VexoBridge::HideBanner(); }
void JAllCalls::ToastMessage(const std::string& msg) { VexoBridge::ToastMessage(msg); }

}  // namespace lip
