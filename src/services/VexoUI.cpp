/*
 * Fills the more-games panel, the big ad and the exit ad from the records held by VexoInHouseAds,
 * and runs the timed toast. Each request for an overlay first goes through SetMoreGames, which
 * binds the slots again, then checks that a picture has arrived, and only then activates the
 * layout for the current orientation. The overlays share loadBannerOnClose: showing one notes
 * whether the banner was visible and hides it, and the close methods bring it back if that note is
 * set.
 */
#include "services/VexoUI.h"

#include "platform/app/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/core/Transform.h"
#include "services/VexoBridge.h"
#include "services/VexoGames.h"
#include "services/VexoInHouseAds.h"

namespace lip {

LIP_REGISTER_COMPONENT(VexoUI)

VexoUI* VexoUI::instance = nullptr;

namespace {
// Any orientation other than Portrait counts as landscape throughout.
bool IsPortrait() { return Screen::orientation() == ScreenOrientation::Portrait; }

void SetSlotActive(const MoreGamesContent& c, bool on) {
    if (c.rect) c.rect->gameObject()->SetActive(on);
}

// Uses activeInHierarchy, so a slot that is itself on but sits under an inactive parent counts as
// not showing.
bool Shows(const MoreGamesContent& c) { return c.rect && c.rect->gameObject()->activeInHierarchy(); }

// Sets both slots, not just the wanted one, so a layout left on from before the screen was turned
// is switched off.
void ShowOne(const MoreGamesContent& portrait, const MoreGamesContent& landscape) {
    bool p = IsPortrait();
    SetSlotActive(portrait, p);
    SetSlotActive(landscape, !p);
}

void SetRectActive(const Ref<RectTransform>& r, bool on) {
    if (r) r->gameObject()->SetActive(on);
}

// Turns a missing record into an empty one, so callers need no null check. It is static because
// the returned reference must outlive the call.
const InHouseAdsData& Record(const std::shared_ptr<InHouseAdsData>& d) {
    static const InHouseAdsData kNone;
    return d ? *d : kNone;
}
}  // namespace

void VexoUI::Awake() { instance = this; }

void VexoUI::OnDestroy() {
    // A newer VexoUI may already have taken over in Awake; its pointer must survive the
    // destruction of this one.
    if (instance == this) instance = nullptr;
}

void VexoUI::ShowToastMsg(const std::string& msg) {
    if (textToastMsg) textToastMsg->text = msg;
    if (objToastMsg) objToastMsg->SetActive(true);
    // A new toast replaces the shown one and gets its own two seconds.
    CancelInvoke("DisableToastMessage");
    Invoke("DisableToastMessage", 2.0f);
}

void VexoUI::DisableToastMessage() {
    if (objToastMsg) objToastMsg->SetActive(false);
}

void VexoUI::InitializeMGContent() {
    // The list is only ever appended to, so a second pass would enter each slot twice.
    if (isInitializeMGContent) return;
    isInitializeMGContent = true;
    currentListRect = IsPortrait() ? listOfMoreGamesRectP : listOfMoreGamesRectL;
    for (const Ref<GameObject>& slot : currentListRect) {
        MoreGamesContent c;
        if (slot) {
            c.rect = Ref<RectTransform>(slot->GetComponent<RectTransform>());
            if (Transform* icon = slot->transform()->Find("IconMask/Icon"))
                c.img = Ref<Image>(icon->gameObject()->GetComponent<Image>());
            if (Transform* download = slot->transform()->Find("Download"))
                c.btnDownload = Ref<Button>(download->gameObject()->GetComponent<Button>());
        }
        // A null slot still adds an empty entry, which keeps index i here equal to index i of
        // currentListRect. The record at that index is then bound to nothing visible.
        listOfMoreGames.push_back(c);
    }
}

void VexoUI::SetMoreGames() {
    InitializeMGContent();
    VexoInHouseAds* ads = VexoInHouseAds::instance;
    const size_t entries = ads ? ads->moregamesAdData.size() : 0;
    // Slots and records pair up by index. With 6 slots and 4 records, slots 0 to 3 are bound and 4
    // and 5 are hidden; with 8 records, the last two get no slot.
    for (size_t i = 0; i < listOfMoreGames.size(); ++i) {
        if (i < entries) SetLinkAndImage(listOfMoreGames[i], Record(ads->moregamesAdData[i]), true);
        else SetSlotActive(listOfMoreGames[i], false);
    }
    const InHouseAdsData none;
    auto rec = [&](std::shared_ptr<InHouseAdsData> VexoInHouseAds::*field) -> const InHouseAdsData& {
        return ads ? Record(ads->*field) : none;
    };
    SetLinkAndImage(featureAdContentP, rec(&VexoInHouseAds::featureAdData), true);
    SetLinkAndImage(featureAdContentL, rec(&VexoInHouseAds::featureAdData), true);
    // Passing false binds the picture but hides the slot; ShowBigAd and ShowExitAd activate theirs
    // afterwards. So a request for one overlay also takes down a big or exit ad that was still
    // open.
    SetLinkAndImage(bigAdContentL, rec(&VexoInHouseAds::bigAdData), false);
    SetLinkAndImage(bigAdContentP, rec(&VexoInHouseAds::bigAdDataPortrait), false);
    SetLinkAndImage(exitAdContentL, rec(&VexoInHouseAds::exitAdData), false);
    SetLinkAndImage(exitAdContentP, rec(&VexoInHouseAds::exitAdData), false);
}

void VexoUI::SetLinkAndImage(MoreGamesContent& content, const InHouseAdsData& data, bool active) {
    SetSlotActive(content, active);
    if (content.img) content.img->sprite = data.sprite;
    content.appid = data.appId;
    const std::string store = VexoBridge::urlPlayStore + content.appid;
    // The link is captured by value, so the listener keeps working after this call returns.
    auto open = [store] { Application::OpenURL(store); };
    if (content.img) {
        if (Button* b = content.img->gameObject()->GetComponent<Button>()) {
            // Slots are bound again on each request. Without this removal, the third request would
            // leave three listeners, and one click would open the store three times.
            b->RemoveAllListeners();
            b->AddListener(open);
        }
    }
    if (content.btnDownload) {
        content.btnDownload->RemoveAllListeners();
        content.btnDownload->AddListener(open);
    }
}

void VexoUI::ShowMoreGames() {
    Log::Info("Screen Orientation " + std::string(ScreenOrientationName(Screen::orientation())));
    SetMoreGames();
    bool anyPicture = false;
    if (VexoInHouseAds* ads = VexoInHouseAds::instance)
        for (const auto& e : ads->moregamesAdData) anyPicture = anyPicture || (e && e->sprite);
    // With no picture in any record the account's store page opens instead, and neither the panel
    // nor the banner is touched.
    if (!anyPicture) {
        Application::OpenURL(VexoGames::urlPlayStoreAccount);
        return;
    }
    bool p = IsPortrait();
    SetRectActive(rectMoreGamesP, p);
    SetRectActive(rectMoreGamesL, !p);
    HideBannerForOverlapping();
}

void VexoUI::ButtonCloseMoreGames() {
    ShowBannerIfWasShowing();
    SetRectActive(rectMoreGamesP, false);
    SetRectActive(rectMoreGamesL, false);
}

void VexoUI::ShowBigAd() {
    SetMoreGames();
    VexoInHouseAds* ads = VexoInHouseAds::instance;
    bool p = IsPortrait();
    // Only the picture for the current orientation counts: a missing portrait picture does not
    // stop the landscape ad.
    if (!p && !(ads && ads->bigAdData && ads->bigAdData->sprite)) {
        Log::Info("Big Add Not loaded at Landscape");
        return;
    }
    if (p && !(ads && ads->bigAdDataPortrait && ads->bigAdDataPortrait->sprite)) {
        Log::Info("Big Add Not loaded at Portrait");
        return;
    }
    ShowOne(bigAdContentP, bigAdContentL);
    HideBannerForOverlapping();
}

bool VexoUI::IsBigAdVisible() const { return Shows(bigAdContentP) || Shows(bigAdContentL); }

void VexoUI::ButtonCloseBigAd() {
    ShowBannerIfWasShowing();
    SetSlotActive(bigAdContentP, false);
    SetSlotActive(bigAdContentL, false);
}

void VexoUI::ShowExitAd() {
    SetMoreGames();
    VexoInHouseAds* ads = VexoInHouseAds::instance;
    // Both layouts share this one record, so a single check covers either orientation.
    if (!(ads && ads->exitAdData && ads->exitAdData->sprite)) {
        Log::Info("Exit pic not loaded");
        return;
    }
    ShowOne(exitAdContentP, exitAdContentL);
    HideBannerForOverlapping();
}

void VexoUI::ButtonCloseExitPic() {
    ShowBannerIfWasShowing();
    SetSlotActive(exitAdContentP, false);
    SetSlotActive(exitAdContentL, false);
}

bool VexoUI::IsExitAdVisible() const { return Shows(exitAdContentP) || Shows(exitAdContentL); }

void VexoUI::HideBannerForOverlapping() {
    // Must be read before the banner is hidden, or the note would lose that it was visible.
    loadBannerOnClose = VexoBridge::IsBannerVisible();
    VexoBridge::HideBanner();
}

void VexoUI::ShowBannerIfWasShowing() {
    if (!loadBannerOnClose) return;
    // Cleared so that a second close without a new overlay does not bring the banner up again.
    loadBannerOnClose = false;
    VexoBridge::ShowBanner();
}

}  // namespace lip
