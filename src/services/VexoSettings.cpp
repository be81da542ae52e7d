#include "services/VexoSettings.h"

#include <cctype>
#include <string_view>

#include "platform/app/Application.h"
#include "platform/core/JsonReader.h"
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
    std::string text = jsonPrefix + answer + "}";
    JsonXmlHelper::StripBrackets(text);
    std::string strict;
    if (JsonXmlHelper::ParseInto(into, text, &strict)) return true;
    auto fail = [&] {
        if (error) *error = strict;
        return false;
    };
    // One mistyped column must not cost the whole answer: such a field keeps the value it had, with a warning, and
    // the rest is read. Text that is not JSON, or not of the record's shape, still fails.
    auto doc = ParseJsonText(text, nullptr);
    if (!doc || !doc->is_object() || doc->size() != 1 || !doc->contains("basicSettings")) return fail();
    const Json& row = (*doc)["basicSettings"];
    // A settings row has a dozen columns; mending costs a parse per member, so a swollen one is refused whole.
    if (!row.is_object() || row.size() > 256) return fail();
    const Json before = Json::parse(JsonXmlHelper::LoadFromObjToString(into))["basicSettings"];
    Json kept = Json::object();
    bool mended = false;
    for (auto it = row.begin(); it != row.end(); ++it) {
        VexoBasicGameSettings probe;
        Json one = Json::object();
        one["basicSettings"] = Json::object({{it.key(), it.value()}});
        if (JsonXmlHelper::ParseInto(probe, one.dump(), nullptr)) {
            kept[it.key()] = it.value();
        } else if (before.contains(it.key())) {
            Log::Warning("VexoSettings: the answer's \"" + PrintableForLog(it.key()) +
                         "\" is not of its type; it keeps its value");
            kept[it.key()] = before[it.key()];
            mended = true;
        }
    }
    if (!mended) return fail();
    // What the answer leaves out keeps its value too, as it would had the whole answer been refused.
    for (auto it = before.begin(); it != before.end(); ++it)
        if (!kept.contains(it.key())) kept[it.key()] = it.value();
    Json fixed = Json::object();
    fixed["basicSettings"] = std::move(kept);
    return JsonXmlHelper::ParseInto(into, fixed.dump(), error);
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
    // An empty answer and an unreachable service are what every offline start sees: the log file keeps them, the
    // console gets one line a player can read.
    Log::Write(answer.empty() ? LogLevel::Debug : LogLevel::Info, "Response:" + PrintableForLog(answer));
    if (request->result() != WebRequestResult::Success) {
        // Offline is normal on a phone: the defaults stay in force and the listeners still hear about it.
        if (request->unreachable()) {
            Log::Debug(request->error());
            Log::Info("offline: playing on default settings");
        } else {
            Log::Warning(request->error());
        }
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
