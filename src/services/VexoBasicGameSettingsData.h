/*
 * Plain data filled from the settings answer and read by the ad code: VexoBridge takes its pacing
 * from it, VexoInHouseAds its switch and package names. The zero and empty defaults leave in-house
 * ads off and interstitials unspaced.
 */
#pragma once
// The services settings row as the settings service answers it; member names are the answer's JSON names.
#include <string>

#include "platform/core/FieldCodec.h"

namespace lip {

struct VexoBasicGameSettingsData {
    int sno = 0;
    // Zero keeps the in-house ads from starting.
    int adsVisibility = 0;
    std::string packageName;
    std::string bigAd;
    std::string smallAd;
    std::string featureAd;
    std::string exitAd;
    // Package names separated by '|'; empty pieces are skipped.
    std::string moregamesAd;
    // Compared as one whole string with the running version.
    std::string disableAdsVersions;
    // Seconds of game time between paced interstitials.
    int delayInAds = 0;
    int adsNetworkPriority = 0;

    static void Describe(RecordFields<VexoBasicGameSettingsData>& f) {
        using R = VexoBasicGameSettingsData;
        f.Field("sno", &R::sno)
            .Field("adsVisibility", &R::adsVisibility)
            .Field("packageName", &R::packageName)
            .Field("bigAd", &R::bigAd)
            .Field("smallAd", &R::smallAd)
            .Field("featureAd", &R::featureAd)
            .Field("exitAd", &R::exitAd)
            .Field("moregamesAd", &R::moregamesAd)
            .Field("disableAdsVersions", &R::disableAdsVersions)
            .Field("delayInAds", &R::delayInAds)
            .Field("adsNetworkPriority", &R::adsNetworkPriority);
    }
};

}  // namespace lip
