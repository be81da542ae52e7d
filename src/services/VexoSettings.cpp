#include "services/VexoSettings.h"

#include "platform/app/Application.h"
#include "platform/core/Log.h"
#include "platform/net/ServiceAddresses.h"
#include "platform/net/WebRequest.h"
#include "services/JsonXmlHelper.h"

namespace lip {

LIP_REGISTER_COMPONENT(VexoSettings)

std::shared_ptr<VexoBasicGameSettingsData> VexoSettings::basicSettings = std::make_shared<VexoBasicGameSettingsData>();
GameSettingsFetch VexoSettings::GameSettingsFetchNotifies;

VexoSettings::VexoSettings() : gameSettingsLink(ServiceAddresses::settingsBase()) {}

void VexoSettings::Start() {
    basicSettings = std::make_shared<VexoBasicGameSettingsData>(basicGameSettings.basicSettings);
    if (ServiceAddresses::settingsBaseOverridden()) gameSettingsLink = ServiceAddresses::settingsBase();
    FetchGameData(Application::identifier());
}

void VexoSettings::FetchGameData(const std::string& packageName) { StartRoutine(Fetch(packageName)); }

bool VexoSettings::ParseAnswer(const std::string& jsonPrefix, const std::string& answer, VexoBasicGameSettings& into,
                               std::string* error) {
    return JsonXmlHelper::LoadFromString(into, jsonPrefix + answer + "}", false, error);
}

Routine VexoSettings::Fetch(std::string packageName) {
    auto request = WebRequest::PostForm(gameSettingsLink + gameSettingsFileName,
                                        {{"tablename", tableName}, {"packageName", packageName}});
    co_await WaitFor(request);
    const std::string& answer = request->text();
    Log::Info("Response:" + answer);
    if (request->result() != WebRequestResult::Success) {
        // Offline is normal on a phone: the defaults stay in force and the listeners still hear about it.
        Log::Warning(request->error());
        GameSettingsFetchNotifies.Raise(request->error());
        co_return;
    }
    if (answer.find("Not Found") == std::string::npos) {
        std::string error;
        if (!ParseAnswer(jsonPrefix, answer, basicGameSettings, &error)) {
            Log::Error("VexoSettings: the settings answer does not parse, the defaults stay: " + error);
            co_return;
        }
    }
    Log::Info("Form upload complete! " + answer);
    basicSettings = std::make_shared<VexoBasicGameSettingsData>(basicGameSettings.basicSettings);
    GameSettingsFetchNotifies.Raise("Success");
}

}  // namespace lip
