#include "services/VexoSettings.h"

namespace lip {

std::shared_ptr<VexoBasicGameSettingsData> VexoSettings::basicSettings = std::make_shared<VexoBasicGameSettingsData>();
GameSettingsFetch VexoSettings::GameSettingsFetchNotifies;

}  // namespace lip
