#pragma once
// Sharing the game and subscribing to the maker's channel. Both send the player out of the game, which cannot see
// what happened there: a reward is judged when focus returns, by how long the player was away on the game clock.
// A return within 3 s is refused once and accepted on the next try. The shares the game offers (ShareNative, and
// OnShareNative for the platform calls) carry no reward; WhatsAppShare is the rewarded form.
#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Routine.h"

namespace lip {

class VexoShare : public Component {
    LIP_COMPONENT(VexoShare, Component)
public:
    static constexpr float kAwaySeconds = 3.0f;

    static VexoShare* instance;
    static std::string freeCreditType;  // the reward awaited on return; empty when none
    static float nativeOutTime;
    static int subscriptionCount;
    static std::function<void()> callBack;
    static std::string youTubeSubUrl;

    int whatsAppGCount = 0;
    int whatsAppNCount = 0;
    std::string subject = "Install this amazing Game";
    std::string Link;

    VexoShare();
    void Awake() override;
    void OnDestroy() override;
    void OnApplicationFocus(bool focused) override;

    void ShareNative();
    static void OnShareNative();
    static void WhatsAppShare(const std::string& shareType, std::function<void()> cb);
    static bool IsWhatAppShared(const std::string& shareType);
    static void SetIsWhatAppShare(const std::string& shareType, const std::string& value);
    static void OnYoutubeSubscribeBy(std::function<void()> cb);
    static bool IsSubscribeChannel();
    static void SetIsSubscribeChannelTo(const std::string& value);
    static void SetSubscriptionOnOverCount();

    // The process-wide state back to a fresh start (tests).
    static void ResetStatics();

    static void Describe(Fields<VexoShare>& f) {
        f.Field("whatsAppGCount", &VexoShare::whatsAppGCount)
            .Field("whatsAppNCount", &VexoShare::whatsAppNCount)
            .Field("subject", &VexoShare::subject)
            .Field("Link", &VexoShare::Link)
            .Method("ShareNative", &VexoShare::ShareNative);
    }

private:
    Routine RequestShare();
    void ShareReward(const std::string& shareType, int coins, int& quickReturns, bool quick, float now);
    void SubscribeReward(bool quick, float now);
};

}  // namespace lip
