#pragma once
// The start scene's sequence: the splash for two seconds, the consent page until the player has accepted once,
// then the loading page with its bar, a pause at full, the maker's big ad for as long as it stays open, and the
// level scene. Accepting is remembered ("IsLoaded"), so later starts go from the splash straight to loading.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace lip {

class PrivacyTermsOfUseUI : public Component {
    LIP_COMPONENT(PrivacyTermsOfUseUI, Component)
public:
    static constexpr const char* kNextScene = "Game";

    Ref<GameObject> splashScreen;
    Ref<GameObject> loading_Page;
    Ref<Image> progressBar_LP;
    std::vector<Ref<Text>> loadingInt_LP;

    void Start() override;

    void ButtonContinue();
    void ButtonClose();
    void ButtonClickPrivacyLink();
    void ButtonClickTermsOfUse();

    static void Describe(Fields<PrivacyTermsOfUseUI>& f) {
        f.Field("splashScreen", &PrivacyTermsOfUseUI::splashScreen)
            .Field("loading_Page", &PrivacyTermsOfUseUI::loading_Page)
            .Field("progressBar_LP", &PrivacyTermsOfUseUI::progressBar_LP)
            .Field("loadingInt_LP", &PrivacyTermsOfUseUI::loadingInt_LP)
            .Method("ButtonContinue", &PrivacyTermsOfUseUI::ButtonContinue)
            .Method("ButtonClose", &PrivacyTermsOfUseUI::ButtonClose)
            .Method("ButtonClickPrivacyLink", &PrivacyTermsOfUseUI::ButtonClickPrivacyLink)
            .Method("ButtonClickTermsOfUse", &PrivacyTermsOfUseUI::ButtonClickTermsOfUse);
    }

private:
    Routine StartPage();
    Routine LoadingSequence();
    void SetProgress(int percent);
};

}  // namespace lip
