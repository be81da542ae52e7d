#pragma once
// A data asset with the dormant second ad network's ad-unit ids, one list per platform.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"

namespace lip {

class AdNetworkIdsScriptable : public Component {
    LIP_COMPONENT(AdNetworkIdsScriptable, Component)
public:
    std::vector<std::string> ids_ANDRIOD;
    std::vector<std::string> ids_IOS;

    const std::vector<std::string>& GetIds() const { return ids_ANDRIOD; }

    static void Describe(Fields<AdNetworkIdsScriptable>& f) {
        f.Field("ids_ANDRIOD", &AdNetworkIdsScriptable::ids_ANDRIOD).Field("ids_IOS", &AdNetworkIdsScriptable::ids_IOS);
    }
};

}  // namespace lip
