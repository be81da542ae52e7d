/*
 * Runs the start scene as two timed routines: StartPage shows the splash, and LoadingSequence
 * fills the bar, shows the big ad and loads the next scene. LoadingSequence has two entrances, a
 * remembered acceptance in StartPage and a press of ButtonContinue. Both depend on the IsLoaded
 * preference, which ButtonContinue writes and StartPage reads.
 */
#include "services/PrivacyTermsOfUseUI.h"

#include "game/GameData.h"
#include "platform/app/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/SettingsStore.h"
#include "services/VexoBridge.h"
#include "services/VexoGames.h"

namespace lip {

LIP_REGISTER_COMPONENT(PrivacyTermsOfUseUI)

void PrivacyTermsOfUseUI::Start() { StartRoutine(StartPage()); }

Routine PrivacyTermsOfUseUI::StartPage() {
    if (splashScreen) splashScreen->SetActive(true);
    co_await WaitForSeconds(2.0);
    if (splashScreen) splashScreen->SetActive(false);
    // The default of 0 means a first start stays on the consent page until ButtonContinue runs.
    if (Prefs::GetInt(GameKeys::IsLoaded, 0) == 1) StartRoutine(LoadingSequence());
}

void PrivacyTermsOfUseUI::SetProgress(int percent) {
    // The cast comes before the division, so 37 gives 0.37 where integer division would give 0.
    if (progressBar_LP) progressBar_LP->SetFillAmount(static_cast<float>(percent) / 100.0f);
    for (const Ref<Text>& label : loadingInt_LP)
        if (label) label->text = std::to_string(percent) + "%";
}

Routine PrivacyTermsOfUseUI::LoadingSequence() {
    if (progressBar_LP) progressBar_LP->SetFillAmount(0);
    if (loading_Page) loading_Page->SetActive(true);
    // Both ends are included: 101 steps, from 0% to 100%.
    for (int i = 0; i <= 100; ++i) {
        SetProgress(i);
        co_await WaitForSeconds(0.01);
    }
    co_await WaitForSeconds(2.0);
    VexoBridge::ShowBigAd();
    // The loop below then polls until the overlay closes; without a VexoUI it ends at once.
    co_await WaitForSeconds(0.01);
    while (VexoBridge::IsBigAdVisible()) co_await WaitForSeconds(0.01);
    co_await WaitForSeconds(1.0);
    if (VexoBridge::IsOpenAdAvailable()) VexoBridge::ShowOpenAd();
    SceneManager::LoadScene(kNextScene);
}

void PrivacyTermsOfUseUI::ButtonContinue() {
    // A second press while loading must not start a second sequence.
    if (loading_Page && loading_Page->activeInHierarchy()) return;
    // Stored before the routine starts, so acceptance does not depend on the loading being
    // finished.
    Prefs::SetInt(GameKeys::IsLoaded, 1);
    StartRoutine(LoadingSequence());
}

void PrivacyTermsOfUseUI::ButtonClose() { Application::Quit(0); }

void PrivacyTermsOfUseUI::ButtonClickPrivacyLink() { Application::OpenURL(VexoGames::privacyPolicyUrl); }

void PrivacyTermsOfUseUI::ButtonClickTermsOfUse() { Application::OpenURL(VexoGames::termsOfUseUrl); }

}  // namespace lip
