#pragma once
// Platform calls as the game's UI buttons reach them. The ones this game uses forward to the bridge; the sign-in,
// social and achievement calls have no platform behind them and answer false or nothing.
#include <memory>
#include <string>

#include "platform/assets/Texture2D.h"
#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"

namespace lip {

class JAllCalls : public Component {
    LIP_COMPONENT(JAllCalls, Component)
public:
    static JAllCalls* instance;

    void Awake() override;
    void OnDestroy() override;

    static int GetAge();
    static void SetAge(int age);
    static void OnWhatsAppShare();
    static void ShowMoreGames();
    static void OnRate();
    static void ShowLoadingAds();
    static void ShowDirectAds();
    static void ShowBanner();
    static void HideBanner();
    void ToastMessage(const std::string& msg);

    static void SignInGoogle() {}
    static bool IsConnectedWithGoogle() { return false; }
    static void CallBackSignInGoogle() {}
    static void SignOutGoogle() {}
    static void ShowLeaderboard() {}
    static void ShowAchivements() {}
    static void SubmitScore(int /*score*/) {}
    static void UnlockAchivments(int /*id*/) {}
    static void ResetAllAchivements() {}
    static void ShowGPlus() {}
    static void HideGPlus() {}
    static void SetGPlus() {}
    static void SetGPlus(float /*x*/, float /*y*/) {}
    static void InitFacebook() {}
    static void SignInFacebook() {}
    static void SignOutFacebook() {}
    static void Share() {}
    static std::shared_ptr<Texture2D> GetFbProfileImage() { return nullptr; }
    static void GetUserData() {}
    static void LoadFriendsApps() {}
    static void GetFriendList() {}
    static void OnInviteFriends() {}
    static void CallBackOnInviteSucc() {}
    static void LikeFBPage() {}
    static void CallBackSignInFacebook() {}

    static void Describe(Fields<JAllCalls>& f) {
        f.Method("OnWhatsAppShare", &JAllCalls::CallOnWhatsAppShare)
            .Method("ShowMoreGames", &JAllCalls::CallShowMoreGames)
            .Method("OnRate", &JAllCalls::CallOnRate);
    }

private:
    // Buttons bind instance methods by name.
    void CallOnWhatsAppShare() { OnWhatsAppShare(); }
    void CallShowMoreGames() { ShowMoreGames(); }
    void CallOnRate() { OnRate(); }
};

}  // namespace lip
