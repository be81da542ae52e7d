#include "game/SwitchButton.h"

#include "game/GameData.h"
#include "game/SoundManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/SettingsStore.h"

namespace lip {

LIP_REGISTER_COMPONENT(SwitchButton)

void SwitchButton::Start() { Refresh(); }

bool SwitchButton::IsOn() const { return GameData::SwitchIsOn(prefString); }

void SwitchButton::SwitchClick() {
    Prefs::SetString(prefString, IsOn() ? "OFF" : "ON");
    Refresh();
}

void SwitchButton::Refresh() {
    const bool on = IsOn();
    if (imgOn) imgOn->gameObject()->SetActive(on);
    if (imgOff) imgOff->gameObject()->SetActive(!on);
    // The music volume follows its switch at once; effects read theirs each time they play.
    if (prefString == GameKeys::Music && SoundManager::instance) SoundManager::instance->CheckTheMusic();
}

}  // namespace lip
