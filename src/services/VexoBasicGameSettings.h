#pragma once
// The settings row wrapped in one member, as the settings answer is read: the answer is joined onto a prefix that
// opens a "basicSettings" member. A new wrapper holds a new, empty row.
#include "platform/core/FieldCodec.h"
#include "services/VexoBasicGameSettingsData.h"

namespace lip {

struct VexoBasicGameSettings {
    VexoBasicGameSettingsData basicSettings;

    static void Describe(RecordFields<VexoBasicGameSettings>& f) {
        f.Field("basicSettings", &VexoBasicGameSettings::basicSettings);
    }
};

}  // namespace lip
