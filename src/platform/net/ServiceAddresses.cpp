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

}  // namespace lip
