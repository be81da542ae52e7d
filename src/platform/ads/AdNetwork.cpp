/*
 * Chooses the ad network that callers talk to and turns ad data into text. Agent looks for a
 * network in three places on every call, so one installed through Use takes effect at the next
 * call.
 */
#include "platform/ads/AdNetwork.h"

#include <nlohmann/json.hpp>

#include "platform/ads/SimulatedAdNetwork.h"
#include "platform/core/Engine.h"

namespace lip {

namespace {
AdNetwork*& Installed() {
    // A function-local static is ready whenever it is first asked for, even during static
    // initialization of another source file.
    static AdNetwork* network = nullptr;
    return network;
}
}  // namespace

std::string_view ToString(AdBannerPosition p) { return p == AdBannerPosition::Top ? "top" : "bottom"; }

std::string AdInfo::ToString() const {
    return "AdInfo{adUnit: " + adUnit + ", adNetwork: " + adNetwork + ", instanceId: " + instanceId + "}";
}

std::string AdError::ToString() const {
    return "AdError{code: " + std::to_string(code) + ", description: " + description + "}";
}

std::string AdPlacement::ToString() const {
    return "AdPlacement{name: " + placementName + ", reward: " + std::to_string(rewardAmount) + " " + rewardName + "}";
}

std::string AdImpressionData::ToString() const { return "Impression{adUnit: " + adUnit + ", adNetwork: " + adNetwork + "}"; }

std::string AdImpressionData::allData() const {
    // The JSON library escapes the strings and, by default, writes the keys in sorted order:
    // adNetwork, adUnit, revenue.
    return nlohmann::json{{"adUnit", adUnit}, {"adNetwork", adNetwork}, {"revenue", revenue}}.dump();
}

AdNetwork& AdNetwork::Agent() {
    // The installed network wins over the engine's own, and the detached one serves only when
    // neither is found.
    if (Installed()) return *Installed();
    if (Engine* e = Engine::Current())
        if (auto* own = e->service<SimulatedAdNetwork>()) return *own;
    static SimulatedAdNetwork detached;  // where no engine runs
    return detached;
}

// Only the pointer is kept; ownership stays with the caller.
void AdNetwork::Use(AdNetwork* network) { Installed() = network; }

}  // namespace lip
