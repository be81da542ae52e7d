#pragma once
// Fetches the services settings once when it starts: the scene's defaults are in force at once, the service's row
// replaces them when it answers, and the listeners hear "Success", the transport's error text, or why the answer
// did not parse. Offline or with a broken answer the defaults stay, and the listeners act on them. The answer goes
// into the log escaped and shortened, never verbatim.
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "services/GameSettingsFetch.h"
#include "services/VexoBasicGameSettings.h"
#include "services/VexoBasicGameSettingsData.h"

namespace lip {

class VexoSettings : public Component {
    LIP_COMPONENT(VexoSettings, Component)
public:
    // Starts as an empty record; replaced by the scene's defaults or the fetched row.
    static std::shared_ptr<VexoBasicGameSettingsData> basicSettings;
    static GameSettingsFetch GameSettingsFetchNotifies;

    std::string gameSettingsLink;  // the build's service address unless the scene or --settings-url says otherwise
    std::string gameSettingsFileName = "getgamesettings.php";
    std::string tableName = "basicsettings";
    VexoBasicGameSettings basicGameSettings;
    std::string jsonPrefix;  // opens an object up to its "basicSettings" member's colon

    VexoSettings();
    void Start() override;
    void FetchGameData(const std::string& packageName);

    // The answer path: prefix + answer + "}", the document's brackets removed (not those inside texts), parsed
    // into `into`. A field of the wrong type keeps the value it had, with one warning naming it, and the rest is
    // read. False with the parser's message for text that is not JSON or not a settings row; `into` is then
    // unchanged.
    static bool ParseAnswer(const std::string& jsonPrefix, const std::string& answer, VexoBasicGameSettings& into,
                            std::string* error);
    // The service's answer for a package it has no row for: exactly "Not Found", surrounding white space aside.
    static bool IsNotFound(const std::string& answer);

    static void Describe(Fields<VexoSettings>& f) {
        f.Field("gameSettingsLink", &VexoSettings::gameSettingsLink)
            .Field("gameSettingsFileName", &VexoSettings::gameSettingsFileName)
            .Field("tableName", &VexoSettings::tableName)
            .Field("basicGameSettings", &VexoSettings::basicGameSettings)
            .Field("jsonPrefix", &VexoSettings::jsonPrefix);
    }

private:
    Routine Fetch(std::string packageName);
};

}  // namespace lip
