/*
 * Books a reward before the player leaves the game and settles it when focus returns.
 * WhatsAppShare and OnYoutubeSubscribeBy store the callback and the awaited type in statics;
 * OnApplicationFocus takes the type out and hands it to ShareReward or SubscribeReward, which add
 * coins, save the done mark and run the callback. There is room for one callback and one awaited
 * type, so a newer booking replaces the older.
 */
#include "services/VexoShare.h"

#include "BuildSettings.h"
#include "game/GameData.h"
#include "platform/app/Application.h"
#include "platform/app/ShareSheet.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SettingsStore.h"
#include "services/VexoBridge.h"

namespace lip {

LIP_REGISTER_COMPONENT(VexoShare)

namespace {
std::string ChannelPage() {
    return std::string("https://") + build::kVideoChannelHost + "/channel/" + build::kChannelId;
}
float Now() { return static_cast<float>(Time::time()); }
void AddCoins(int coins) { GameData::SetCoins(GameData::GetCoins() + coins); }
void RunCallBack() {
    // Copied first: the callback may start a new request that replaces it.
    if (auto cb = VexoShare::callBack) cb();
}
}  // namespace

VexoShare* VexoShare::instance = nullptr;
std::string VexoShare::freeCreditType;
float VexoShare::nativeOutTime = 0;
int VexoShare::subscriptionCount = 0;
std::function<void()> VexoShare::callBack;
std::string VexoShare::youTubeSubUrl = ChannelPage();

VexoShare::VexoShare() : Link(VexoBridge::urlPlayStore) {}

void VexoShare::Awake() { instance = this; }

void VexoShare::OnDestroy() {
    // A newer component may have taken over instance in its Awake; the older one must not clear
    // it.
    if (instance == this) instance = nullptr;
}

void VexoShare::ShareNative() { StartRoutine(RequestShare()); }

void VexoShare::OnShareNative() {
    if (instance) instance->ShareNative();
}

Routine VexoShare::RequestShare() {
    subject = "Hey! I'm playing this This awesome Game! Try this out \n";
    // The sheet takes the player away; the frame they pressed the button in is finished first.
    co_await EndOfFrame();
    // The identifier is appended directly to Link, so Link has to end exactly where a package name
    // belongs.
    ShareSheet::Current().Share({Application::productName(), subject + Link + Application::identifier()});
}

void VexoShare::WhatsAppShare(const std::string& shareType, std::function<void()> cb) {
    callBack = std::move(cb);
    // A type already rewarded still opens the sheet, but books no new reward.
    if (IsWhatAppShared(shareType)) VexoBridge::ToastMessage("Already Rewarded for sharing");
    else freeCreditType = "WhatsAppShare" + shareType;
    OnShareNative();
}

bool VexoShare::IsWhatAppShared(const std::string& shareType) {
    // Each share type has its own key; a missing key, or any value but "true", counts as not
    // shared.
    return Prefs::GetString(GameKeys::IsWhatAppSharePrefix + shareType, "") == "true";
}

void VexoShare::SetIsWhatAppShare(const std::string& shareType, const std::string& value) {
    Prefs::SetString(GameKeys::IsWhatAppSharePrefix + shareType, value);
}

void VexoShare::OnYoutubeSubscribeBy(std::function<void()> cb) {
    callBack = std::move(cb);
    // Stamped before the page opens, as the time away is measured from here. Left at 100 s, a
    // return at 102 s is quick and one at 103 s is not.
    nativeOutTime = Now();
    freeCreditType = "YouTubeBy";
    Application::OpenURL(youTubeSubUrl);
}

bool VexoShare::IsSubscribeChannel() { return Prefs::GetString(GameKeys::IsSubscribeChannel, "") == "true"; }
void VexoShare::SetIsSubscribeChannelTo(const std::string& value) {
    Prefs::SetString(GameKeys::IsSubscribeChannel, value);
}
void VexoShare::SetSubscriptionOnOverCount() { SetIsSubscribeChannelTo("true"); }

void VexoShare::OnApplicationFocus(bool focused) {
    if (!focused) return;
    const float now = Now();
    const bool quick = now < nativeOutTime + kAwaySeconds;
    // Cleared before the reward runs, so a callback that starts another share is not answered by this return.
    const std::string awaited = std::move(freeCreditType);
    // A moved-from string has no guaranteed content, so it is emptied explicitly.
    freeCreditType.clear();
    // The names are built from the shareType given to WhatsAppShare; a suffix other than G or N
    // ends here without a reward.
    if (awaited == "WhatsAppShareG") ShareReward("G", 1000, whatsAppGCount, quick, now);
    else if (awaited == "WhatsAppShareN") ShareReward("N", 200, whatsAppNCount, quick, now);
    else if (awaited == "YouTube" || awaited == "YouTubeBy") SubscribeReward(quick, now);
}

void VexoShare::ShareReward(const std::string& shareType, int coins, int& quickReturns, bool quick, float now) {
    const std::string toast = "Successfully Rewarded " + std::to_string(coins) + " Coins";
    if (!quick) {
        nativeOutTime = now;
        // Mark and coins are stored before the callback runs, so a callback that reads either sees
        // the new state.
        SetIsWhatAppShare(shareType, "true");
        AddCoins(coins);
        RunCallBack();
        VexoBridge::ToastMessage(toast);
        return;
    }
    // The first quick return finds 0, is refused and leaves 1, which lets the next one through.
    // The awaited type is already cleared by then, so the player has to start a new share to try
    // again.
    if (quickReturns >= 1) {
        SetIsWhatAppShare(shareType, "true");
        AddCoins(coins);
        RunCallBack();
        VexoBridge::ToastMessage(toast);
    } else {
        VexoBridge::ToastMessage("Must Share With Group, Try Again");
    }
    quickReturns += 1;
}

void VexoShare::SubscribeReward(bool quick, float now) {
    const char* rewarded = "You just rewarded 1,000 coins for subscribing our channel";
    if (!quick) {
        nativeOutTime = now;
        VexoBridge::ToastMessage(rewarded);
        AddCoins(1000);
        SetSubscriptionOnOverCount();
        RunCallBack();
        return;
    }
    // Remembers the outcome, because subscriptionCount cannot tell it afterwards: a refusal raises
    // it from 0 to 1, and a grant resets it to 0 before the same increment.
    bool granted = false;
    if (subscriptionCount > 0) {
        SetSubscriptionOnOverCount();
        subscriptionCount = 0;
        VexoBridge::ToastMessage(rewarded);
        AddCoins(1000);
        RunCallBack();
        granted = true;
    }
    subscriptionCount += 1;
    if (!granted) VexoBridge::ToastMessage("Must subscribe to channel, Try Again");
}

// Leaves instance, the saved marks and the component's own share counts untouched.
void VexoShare::ResetStatics() {
    freeCreditType.clear();
    nativeOutTime = 0;
    subscriptionCount = 0;
    callBack = nullptr;
    youTubeSubUrl = ChannelPage();
}

}  // namespace lip
