#pragma once
// Where the maker's web services are: the build settings, unless the command line points the game elsewhere
// (--settings-url, e.g. at the local development service).
#include <string>

namespace lip {

class ServiceAddresses {
public:
    // The game-settings service's base address, ending in its folder.
    static std::string settingsBase();
    static bool settingsBaseOverridden();
    // Empty restores the build setting.
    static void SetSettingsBase(std::string base);
    static std::string pictureHost();
    // The in-house ad pictures' folder: the picture host's, or, while --settings-url points elsewhere, the same
    // folder on that service's host, so one local service answers both.
    static std::string imageBase();
};

}  // namespace lip
