#pragma once
// The maker's pages for the apps whose package identifier names a site; `website` is carried but not used.
#include <string>

#include "platform/core/FieldCodec.h"

namespace lip {

struct VexoSitesData {
    std::string siteName;
    std::string website;
    std::string privacyPolicyUrl;
    std::string termsOfUseUrl;
    std::string urlPlayStoreAccount;
    std::string urlAppStoreAccount;

    static void Describe(RecordFields<VexoSitesData>& f) {
        using R = VexoSitesData;
        f.Field("siteName", &R::siteName)
            .Field("website", &R::website)
            .Field("privacyPolicyUrl", &R::privacyPolicyUrl)
            .Field("termsOfUseUrl", &R::termsOfUseUrl)
            .Field("urlPlayStoreAccount", &R::urlPlayStoreAccount)
            .Field("urlAppStoreAccount", &R::urlAppStoreAccount);
    }
};

}  // namespace lip
