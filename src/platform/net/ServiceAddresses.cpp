#include "platform/net/ServiceAddresses.h"

#include "BuildSettings.h"

namespace lip {

namespace {
std::string& SettingsOverride() {
    static std::string base;
    return base;
}
}  // namespace

std::string ServiceAddresses::settingsBase() {
    return SettingsOverride().empty() ? std::string(build::kSettingsServiceBase) : SettingsOverride();
}

bool ServiceAddresses::settingsBaseOverridden() { return !SettingsOverride().empty(); }

void ServiceAddresses::SetSettingsBase(std::string base) {
    // The scripts' names are appended to the base, so it always ends in a slash.
    if (!base.empty() && base.back() != '/') base += '/';
    SettingsOverride() = std::move(base);
}

std::string ServiceAddresses::pictureHost() { return build::kPictureHost; }

std::string ServiceAddresses::imageBase() {
    static constexpr const char* kFolder = "/mobilegames/datagames/imgads/";
    std::string host = build::kPictureHost;
    if (settingsBaseOverridden()) {
        // scheme://authority of the override, without its path.
        const std::string& base = SettingsOverride();
        size_t scheme = base.find("://");
        size_t path = scheme == std::string::npos ? std::string::npos : base.find('/', scheme + 3);
        host = base.substr(0, path);
    }
    while (!host.empty() && host.back() == '/') host.pop_back();
    return host + kFolder;
}

}  // namespace lip
