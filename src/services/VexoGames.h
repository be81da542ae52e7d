#pragma once
// Fetches the maker's games list once when it starts and sets the consent page's and the store account's links
// from the table of sites. Offline the scene's default list and the build's links stay.
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "services/MoreGamesFetch.h"
#include "services/VexoGamesList.h"
#include "services/VexoSitesDataScriptable.h"

namespace lip {

class VexoGames : public Component {
    LIP_COMPONENT(VexoGames, Component)
public:
    static std::string termsOfUseUrl;
    static std::string privacyPolicyUrl;
    static std::string urlAppStoreAccount;
    static std::string urlPlayStoreAccount;
    static std::shared_ptr<VexoGamesList> gamesList;  // none until a fetch succeeds
    static MoreGamesFetch MoreGamesFetchNotifies;

    std::string dbLink;  // the build's service address unless the scene or --settings-url says otherwise
    std::string moreGamesListFileName = "getmoregames.php";
    std::string jsonPrefix;  // opens an object up to its "gamesdata" member's colon
    Ref<VexoSitesDataScriptable> sitesBasicData;
    VexoGamesList gamesListData;

    VexoGames();
    void Start() override;
    void InitializeBasicSitesData();

    // Back to the build's links and no list (tests).
    static void ResetStatics();

    static void Describe(Fields<VexoGames>& f) {
        f.Field("dbLink", &VexoGames::dbLink)
            .Field("moreGamesListFileName", &VexoGames::moreGamesListFileName)
            .Field("jsonPrefix", &VexoGames::jsonPrefix)
            .Field("sitesBasicData", &VexoGames::sitesBasicData)
            .Field("gamesListData", &VexoGames::gamesListData);
    }

private:
    Routine Fetch();
};

}  // namespace lip
