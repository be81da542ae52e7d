// Feeds arbitrary bytes to the settings service's answer path: joined onto the prefix, brackets stripped and
// parsed into the settings row; the games answer the same way with its brackets kept; and the record reader with
// the raw bytes. Nothing may crash, and a failed parse must leave the record as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/core/Log.h"
#include "services/JsonXmlHelper.h"
#include "services/VexoGamesList.h"
#include "services/VexoSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        lip::Log::SetEchoToStderr(false);
        return true;
    }();
    (void)quiet;
    const std::string answer(reinterpret_cast<const char*>(data), size);

    lip::VexoBasicGameSettings settings;
    settings.basicSettings.delayInAds = 17;
    std::string error;
    if (!lip::VexoSettings::ParseAnswer(R"({"basicSettings":)", answer, settings, &error)) {
        if (error.empty() || settings.basicSettings.delayInAds != 17) std::abort();
    }

    lip::VexoGamesList games;
    games.gamesdata.push_back({1, "kept", "1"});
    if (!lip::JsonXmlHelper::LoadFromString(games, R"({"gamesdata":)" + answer + "}", true, &error)) {
        if (games.gamesdata.size() != 1 || games.gamesdata[0].packageName != "kept") std::abort();
    }

    lip::VexoBasicGameSettings raw;
    lip::JsonXmlHelper::LoadJsonValue(raw, answer, &error);
    return 0;
}
