/*
 * Looks up a game's store id by a linear search through the list.
 */
#include "services/VexoGamesList.h"

namespace lip {

std::string VexoGamesList::GetAppStoreId(const std::string& packageName) const {
    for (const auto& game : gamesdata)
        if (game.packageName == packageName) return game.appStoreId;
    // Also the result for an empty list.
    return {};
}

}  // namespace lip
