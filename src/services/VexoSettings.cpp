#include "services/VexoSettings.h"

#include <cctype>
#include <string_view>

#include "platform/app/Application.h"
#include "platform/core/Log.h"
#include "platform/core/StringUtil.h"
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

bool VexoSettings::IsNotFound(const std::string& answer) {
    // The service's whole answer, give or take the line break a script may print after it; a row whose texts
    // merely contain the words is a row.
    std::string_view text = answer;
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    return text == "Not Found";
}

Routine VexoSettings::Fetch(std::string packageName) {
    auto request = WebRequest::PostForm(gameSettingsLink + gameSettingsFileName,
                                        {{"tablename", tableName}, {"packageName", packageName}});
    co_await WaitFor(request);
    const std::string& answer = request->text();
    Log::Info("Response:" + PrintableForLog(answer));
    if (request->result() != WebRequestResult::Success) {
        // Offline is normal on a phone: the defaults stay in force and the listeners still hear about it.
        Log::Warning(request->error());
        GameSettingsFetchNotifies.Raise(request->error());
        co_return;
    }
    if (!IsNotFound(answer)) {
        std::string error;
        if (!ParseAnswer(jsonPrefix, answer, basicGameSettings, &error)) {
            // Like a network failure: the listeners act on the defaults, so ads still start when those enable
            // them. Keeping quiet would leave the ad network unstarted for the whole session.
            const std::string text = "the settings answer does not parse, the defaults stay: " + PrintableForLog(error);
            Log::Error("VexoSettings: " + text);
            GameSettingsFetchNotifies.Raise(text);
            co_return;
        }
    }
    Log::Info("Form upload complete! " + PrintableForLog(answer));
    basicSettings = std::make_shared<VexoBasicGameSettingsData>(basicGameSettings.basicSettings);
    GameSettingsFetchNotifies.Raise("Success");
}

}  // namespace lip
