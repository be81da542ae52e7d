#pragma once
// A data asset: the table of the maker's sites, placed on a scene object and referenced by VexoGames.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "services/VexoSitesData.h"

namespace lip {

class VexoSitesDataScriptable : public Component {
    LIP_COMPONENT(VexoSitesDataScriptable, Component)
public:
    std::vector<VexoSitesData> listOfSitesData;

    // The first entry, in list order, whose site name is part of the package identifier, ignoring letter case on
    // both sides; null when none is. An empty site name matches every package.
    const VexoSitesData* GetSiteData(const std::string& packageName) const;

    static void Describe(Fields<VexoSitesDataScriptable>& f) {
        f.Field("listOfSitesData", &VexoSitesDataScriptable::listOfSitesData);
    }
};

}  // namespace lip
