#pragma once
// The services overlays: the toast, the more-games panel, the big ad and the exit ad, each in a portrait and a
// landscape layout. The slots are bound to the downloaded pictures when an overlay is asked for; the slot list is
// chosen once, from the orientation of the first request. The banner is hidden while an overlay shows.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "services/InHouseAdsData.h"
#include "services/MoreGamesContent.h"

namespace lip {

class VexoUI : public Component {
    LIP_COMPONENT(VexoUI, Component)
public:
    static VexoUI* instance;

    Ref<Text> textToastMsg;
    Ref<GameObject> objToastMsg;
    Ref<RectTransform> rectMoreGamesP, rectMoreGamesL;
    std::vector<Ref<GameObject>> listOfMoreGamesRectP, listOfMoreGamesRectL;
    std::vector<Ref<GameObject>> currentListRect;
    bool isInitializeMGContent = false;
    std::vector<MoreGamesContent> listOfMoreGames;
    MoreGamesContent featureAdContentP, featureAdContentL;
    MoreGamesContent bigAdContentP, bigAdContentL;
    MoreGamesContent exitAdContentP, exitAdContentL;
    bool loadBannerOnClose = false;

    void Awake() override;
    void OnDestroy() override;

    void ShowToastMsg(const std::string& msg);
    void DisableToastMessage();
    void ShowMoreGames();
    void ButtonCloseMoreGames();
    void ShowBigAd();
    bool IsBigAdVisible() const;
    void ButtonCloseBigAd();
    void ShowExitAd();
    void ButtonCloseExitPic();
    bool IsExitAdVisible() const;

    // Binds one slot: shown or hidden, the record's picture (none shows none), its package, and one click listener
    // on the picture's button and on the download button that opens that package's store page.
    static void SetLinkAndImage(MoreGamesContent& content, const InHouseAdsData& data, bool active);

    static void Describe(Fields<VexoUI>& f) {
        f.Field("textToastMsg", &VexoUI::textToastMsg)
            .Field("objToastMsg", &VexoUI::objToastMsg)
            .Field("rectMoreGamesP", &VexoUI::rectMoreGamesP)
            .Field("rectMoreGamesL", &VexoUI::rectMoreGamesL)
            .Field("listOfMoreGamesRectP", &VexoUI::listOfMoreGamesRectP)
            .Field("listOfMoreGamesRectL", &VexoUI::listOfMoreGamesRectL)
            .Field("featureAdContentP", &VexoUI::featureAdContentP)
            .Field("featureAdContentL", &VexoUI::featureAdContentL)
            .Field("bigAdContentP", &VexoUI::bigAdContentP)
            .Field("bigAdContentL", &VexoUI::bigAdContentL)
            .Field("exitAdContentP", &VexoUI::exitAdContentP)
            .Field("exitAdContentL", &VexoUI::exitAdContentL)
            .Method("DisableToastMessage", &VexoUI::DisableToastMessage)
            .Method("ButtonCloseMoreGames", &VexoUI::ButtonCloseMoreGames)
            .Method("ButtonCloseBigAd", &VexoUI::ButtonCloseBigAd)
            .Method("ButtonCloseExitPic", &VexoUI::ButtonCloseExitPic);
    }

private:
    void SetMoreGames();
    void InitializeMGContent();
    void HideBannerForOverlapping();
    void ShowBannerIfWasShowing();
};

}  // namespace lip
