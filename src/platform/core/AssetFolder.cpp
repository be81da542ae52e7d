/*
 * Finds the data folder by locating the running program and testing each candidate for
 * scenes/scenes.json.
 */
#include "platform/core/AssetFolder.h"

#include <string>
#include <system_error>

#include "platform/core/Log.h"

namespace lip {

// For /opt/game/bin this gives /opt/game/bin/assets, then /opt/game/share/lipstick/assets.
std::vector<std::filesystem::path> AssetFolderCandidates(const std::filesystem::path& programDir) {
    return {programDir / "assets", programDir.parent_path() / "share" / "lipstick" / "assets"};
}

const std::filesystem::path& DefaultAssetFolder() {
    // The initializer runs on the first call only, so data added later is not noticed, and the
    // returned reference stays valid until the program exits.
    static const std::filesystem::path folder = [] {
        std::error_code ec;
        // The real file, so a link to the program in ~/bin still finds the data beside the program itself.
        std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        // If the link cannot be read, the working directory stands in for the program's folder.
        const std::filesystem::path programDir = ec ? std::filesystem::current_path(ec) : exe.parent_path();
        const auto candidates = AssetFolderCandidates(programDir);
        // With an error code passed, a missing or unreadable path counts as false instead of
        // throwing, and the search goes on.
        for (const auto& c : candidates)
            if (std::filesystem::is_regular_file(c / "scenes" / "scenes.json", ec)) return c;
        std::string tried;
        for (const auto& c : candidates) tried += (tried.empty() ? "" : ", ") + c.string();
        Log::Error("no game data found (tried " + tried + "); give --assets DIR");
        return candidates.front();
    }();
    return folder;
}

}  // namespace lip
