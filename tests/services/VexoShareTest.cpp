// Sharing and subscribing, judged when focus returns, on a bench of their own: the bridge, a toast and the share
// component, with the game clock in exact quarter seconds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameData.h"
#include "platform/app/Application.h"
#include "platform/app/RecordingUrlOpener.h"
#include "platform/app/ShareSheet.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "services/JAllCalls.h"
#include "services/VexoBridge.h"
#include "services/VexoShare.h"
#include "services/VexoUI.h"
#include "services/VexoYoutubeSubscribeButton.h"
#include "support/Harness.h"

using namespace lip;
using lip::test::Harness;

namespace {

// These three texts are compared with the toast character by character, so a change of wording in
// the services must be repeated here. The subscribe text writes 1,000 with a comma, while the
// share texts in the table below write 1000 without one.
constexpr const char* kSubscribed = "You just rewarded 1,000 coins for subscribing our channel";
constexpr const char* kSubscribeAgain = "Must subscribe to channel, Try Again";
constexpr const char* kShareAgain = "Must Share With Group, Try Again";

// A quarter second has an exact binary value, so sums of frames carry no rounding: 5 s is 20
// frames and 1 s is 4.
EngineOptions QuarterSteps() {
    EngineOptions o;
    o.fixedDelta = 0.25f;
    return o;
}

// One fresh scene per case. The components report through statics that outlive a scene, so these
// are reset on both sides of its life, and a case sees nothing of the one before.
struct Bench {
    Harness h{QuarterSteps()};
    VexoShare* share = nullptr;
    VexoUI* ui = nullptr;
    GameObject* subscribe = nullptr;  // a subscribe button
    int rewards = 0;                  // callbacks run

    Bench() {
        VexoBridge::ResetStatics();
        VexoShare::ResetStatics();
        BuiltInShareSheet().Clear();
        // The opener and the share sheet are shared by the whole process, so their records are
        // emptied before a test counts entries. The cast to a reference throws if another kind of
        // opener is installed.
        dynamic_cast<RecordingUrlOpener&>(Application::urlOpener()).Clear();
        GameObject* services = h.Create("Services");
        services->AddComponent<VexoBridge>();
        ui = services->AddComponent<VexoUI>();
        GameObject* toast = h.Create("Toast", services);
        ui->objToastMsg = toast;
        ui->textToastMsg = toast->AddComponent<Text>();
        share = services->AddComponent<VexoShare>();
        subscribe = h.Create("SubscribeButton");
        auto* button = subscribe->AddComponent<Button>();
        subscribe->AddComponent<VexoYoutubeSubscribeButton>()->subscribeBtn = button;
        // The first frame runs with every reference already set, so the components start fully
        // wired before a test clicks or shares.
        h.Step();
    }
    // The body runs before the members are destroyed, so the statics are reset while the harness
    // and its scene still exist.
    ~Bench() {
        VexoShare::ResetStatics();
        VexoBridge::ResetStatics();
    }
    std::string Toast() const { return ui->textToastMsg->text; }
    // Leaves the game and comes back. The reward is judged within the call that restores focus, so
    // callers can check toast and coins without another step.
    void Away(double seconds) {
        h.Step();  // a share reaches the sheet at the end of the frame it was asked in
        h.engine().SetApplicationFocused(false);
        h.StepSeconds(seconds);
        h.engine().SetApplicationFocused(true);
    }
};

enum class Flow { SubscribeButton, ShareG, ShareN, Nothing };

struct Leave {
    Flow flow;
    double away;
    std::string toast;  // the last toast after the return; empty for none
    int coins;          // coins gained
};

// Plays each row's leaves in order on one bench, checking toast and coins after each return, and
// the counters, flags and callbacks once at the end.
TEST(VexoShareTest, RewardsOnReturnByTimeAwayAndCounters) {
    struct Case {
        const char* name;
        std::vector<Leave> leaves;
        int subscriptionCount;
        int whatsAppGCount;
        int whatsAppNCount;
        bool subscribed;       // "IsSubscribeChannel" stored, and the subscribe button hidden
        const char* flagG;     // "IsWhatAppShareG"
        int callbacks;
    };
    // Two returns after 1 s pay nothing and then the reward, but leave subscriptionCount at 1 and
    // whatsAppNCount at 2. Rewards paid after 5 s leave the counters at 0.
    const Case cases[] = {
        {"subscribe, back after 5 s", {{Flow::SubscribeButton, 5, kSubscribed, 1000}}, 0, 0, 0, true, "", 1},
        {"subscribe, back after 1 s twice",
         {{Flow::SubscribeButton, 1, kSubscribeAgain, 0}, {Flow::SubscribeButton, 1, kSubscribed, 1000}},
         1, 0, 0, true, "", 1},
        {"focus back with nothing awaited", {{Flow::Nothing, 5, "", 0}}, 0, 0, 0, false, "", 0},
        {"share G after 5 s, then G again",
         {{Flow::ShareG, 5, "Successfully Rewarded 1000 Coins", 1000},
          {Flow::ShareG, 5, "Already Rewarded for sharing", 0}},
         0, 0, 0, false, "true", 1},
        // A share does not stamp its leaving: measured from process start, the first return is quick.
        {"share N at once, back after 1 s twice",
         {{Flow::ShareN, 1, kShareAgain, 0}, {Flow::ShareN, 1, "Successfully Rewarded 200 Coins", 200}},
         0, 0, 2, false, "", 1},
        {"share G quick once", {{Flow::ShareG, 1, kShareAgain, 0}}, 0, 1, 0, false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b;
        int callbacks = 0;
        for (const Leave& l : c.leaves) {
            // Emptied so that a return without a toast reads as "" and not as the previous leave's
            // message.
            b.ui->textToastMsg->text.clear();
            // Coins are compared as a gain per leave: in the G row the first return adds 1000 and
            // the second must add 0, whatever the total.
            const int before = GameData::GetCoins();
            switch (l.flow) {
                case Flow::SubscribeButton: b.subscribe->GetComponent<Button>()->Click(); break;
                case Flow::ShareG: VexoShare::WhatsAppShare("G", [&] { ++callbacks; }); break;
                case Flow::ShareN: VexoShare::WhatsAppShare("N", [&] { ++callbacks; }); break;
                case Flow::Nothing: break;
            }
            b.Away(l.away);
            EXPECT_EQ(b.Toast(), l.toast);
            EXPECT_EQ(GameData::GetCoins() - before, l.coins);
            EXPECT_EQ(VexoShare::freeCreditType, "") << "each return answers the awaited reward once";
        }
        EXPECT_EQ(VexoShare::subscriptionCount, c.subscriptionCount);
        EXPECT_EQ(b.share->whatsAppGCount, c.whatsAppGCount);
        EXPECT_EQ(b.share->whatsAppNCount, c.whatsAppNCount);
        EXPECT_EQ(VexoShare::IsSubscribeChannel(), c.subscribed);
        EXPECT_EQ(b.subscribe->activeSelf(), !c.subscribed);
        EXPECT_EQ(Prefs::GetString("IsWhatAppShareG"), c.flagG);
        // A click on the subscribe button hands over no counting callback, so the counter stays at
        // 0 in those rows and is not compared.
        if (c.leaves[0].flow != Flow::SubscribeButton) {
            EXPECT_EQ(callbacks, c.callbacks);
        }
    }
}

TEST(VexoShareTest, SubscribeOpensTheChannelAndLosingFocusDecidesNothing) {
    Bench b;
    b.subscribe->GetComponent<Button>()->Click();
    auto& opened = dynamic_cast<RecordingUrlOpener&>(Application::urlOpener()).opened();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "https://www.youtube.com/channel/UCLipstickRushGames");
    EXPECT_EQ(VexoShare::freeCreditType, "YouTubeBy");
    // These 5 s pass with the game still in focus, and no frame runs between losing and regaining
    // it. The return below still counts as long enough, so the wait is measured from before focus
    // was lost.
    b.h.StepSeconds(5);
    b.h.engine().SetApplicationFocused(false);
    EXPECT_EQ(VexoShare::freeCreditType, "YouTubeBy");
    EXPECT_EQ(GameData::GetCoins(), 0);

    // Rewarded once, the button stays hidden in every later scene.
    b.h.engine().SetApplicationFocused(true);
    EXPECT_FALSE(b.subscribe->activeSelf());
    GameObject* later = b.h.Create("LaterButton");
    later->AddComponent<VexoYoutubeSubscribeButton>()->subscribeBtn = later->AddComponent<Button>();
    // The new button hides itself in its first frame, from the stored subscription alone, without
    // a click.
    b.h.Step();
    EXPECT_FALSE(later->activeSelf());
}

TEST(VexoShareTest, ShareSendsTheInvitationAtTheEndOfTheFrameAndAwaitsNothing) {
    Bench b;
    JAllCalls::OnWhatsAppShare();
    EXPECT_TRUE(BuiltInShareSheet().shared().empty()) << "the sheet waits for the end of the frame";
    b.h.Step();
    ASSERT_EQ(BuiltInShareSheet().shared().size(), 1u);
    const ShareRequest& r = BuiltInShareSheet().shared()[0];
    EXPECT_EQ(r.subject, "Lipstick Rush");
    EXPECT_EQ(r.text, "Hey! I'm playing this This awesome Game! Try this out \n"
                      "https://play.google.com/store/apps/details?id=com.lipstickrush.game");
    EXPECT_EQ(VexoShare::freeCreditType, "");
    b.Away(5);
    EXPECT_EQ(GameData::GetCoins(), 0);

    // A rewarded share of a type already rewarded still opens the sheet.
    VexoShare::SetIsWhatAppShare("N", "true");
    // No reward is awaited for a type already marked "true", so a null callback will do here.
    VexoShare::WhatsAppShare("N", nullptr);
    b.h.Step();
    EXPECT_EQ(BuiltInShareSheet().shared().size(), 2u);
    EXPECT_EQ(VexoShare::freeCreditType, "");

    // Without the component a share does nothing.
    Destroy(b.share);
    b.h.Step();
    EXPECT_EQ(VexoShare::instance, nullptr);
    VexoShare::OnShareNative();
    // Sharing reaches the sheet only at the end of a frame, so without this step the unchanged
    // count of 2 would prove nothing.
    b.h.Step();
    EXPECT_EQ(BuiltInShareSheet().shared().size(), 2u);
}

}  // namespace
