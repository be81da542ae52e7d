#pragma once
// The settings in force for the services layer and the notification raised after each fetch. The fetch itself
// (the scene component that asks the settings service) builds on these statics.
#include <memory>

#include "services/GameSettingsFetch.h"
#include "services/VexoBasicGameSettingsData.h"

namespace lip {

class VexoSettings {
public:
    // Starts as an empty record; replaced by the scene's defaults or the fetched row.
    static std::shared_ptr<VexoBasicGameSettingsData> basicSettings;
    static GameSettingsFetch GameSettingsFetchNotifies;
};

}  // namespace lip
