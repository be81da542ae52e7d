// Opens the desktop share and review panels in a real window and presses their buttons through SDL mouse events,
// for DesktopPanelsTest (run under Xvfb). Reports one "key values" line each; with a folder argument it also writes
// share.png and review.png there, with the panels open.
#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/app/DesktopPanels.h"
#include "platform/app/WindowSession.h"
#include "ProbeKit.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

using namespace lip;

// The focus changes the game's components hear, in order.
class FocusProbe : public Component {
    LIP_COMPONENT(FocusProbe, Component)
public:
    std::vector<int> changes;
    void OnApplicationFocus(bool focused) override { changes.push_back(focused ? 1 : 0); }
};
LIP_REGISTER_COMPONENT(FocusProbe)

namespace {

struct Probe {
    Engine engine;
    DesktopShareSheet share;
    DesktopStoreReview review;
    WindowSession session;
    FocusProbe* focus = nullptr;
    int gameClicks = 0;

    bool Open() {
        engine.AddSystem(&share);
        engine.AddSystem(&review);
        RunOptions o;
        o.noSound = true;
        if (!session.Start(engine, o)) {
            std::printf("error %s\n", session.error().c_str());
            return false;
        }
        session.window().panelOpen = [this] { return share.open() || review.open(); };
        GameObject* cam = engine.world().CreateObject("Main Camera");
        cam->tag = "MainCamera";
        cam->AddComponent<Camera>()->backgroundColor = Color(0.1f, 0.3f, 0.6f, 1);
        focus = engine.world().CreateObject("Focus")->AddComponent<FocusProbe>();
        // A game button over the whole screen: a press meant for a panel must not reach it.
        GameObject* canvas = engine.world().CreateObject("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
        GameObject* play = engine.world().CreateObject("Play", canvas->transform());
        auto* rt = play->AddComponent<RectTransform>();
        rt->SetAnchorMin({0, 0});
        rt->SetAnchorMax({1, 1});
        play->AddComponent<Image>()->color = Color(0, 0, 0, 0);
        play->AddComponent<Button>()->AddListener([this] { ++gameClicks; });
        return true;
    }
    void Frame() { probe::StepFrame(engine, session); }
    void Frames(int n) { probe::ShowFrames(engine, session, n); }
    // A click at a GUI rectangle's centre (screen pixels from the top-left, as windows count).
    void Click(Rect r) {
        const int x = static_cast<int>(r.center().x), y = static_cast<int>(r.center().y);
        auto push = [&](Uint32 type) { probe::PushMouseButton(session.window().handle(), type, x, y); };
        // ImGui wants the pointer to hover before it takes a press.
        SDL_WarpMouseInWindow(session.window().handle(), x, y);
        Frames(1);
        push(SDL_MOUSEBUTTONDOWN);
        Frames(1);
        push(SDL_MOUSEBUTTONUP);
        Frames(2);
    }
    void Pixel(const char* key, Rect r) {
        Frame();
        auto px = session.renderer().ReadPixels();
        const int w = session.renderer().viewportWidth(), h = session.renderer().viewportHeight();
        const int x = static_cast<int>(r.center().x), y = h - 1 - static_cast<int>(r.center().y);
        const uint8_t* c = &px[(static_cast<size_t>(y) * w + x) * 4];
        std::printf("%s %d %d %d\n", key, c[0], c[1], c[2]);
        session.window().SwapBuffers();
    }
    void Shot(const std::filesystem::path& file) {
        Frame();
        GlRenderer::WritePng(file, session.renderer().viewportWidth(), session.renderer().viewportHeight(),
                             session.renderer().ReadPixels());
        session.window().SwapBuffers();
    }
};

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path shots = argc > 1 ? argv[1] : "";
    Probe p;
    if (!p.Open()) return 2;
    p.Frames(5);
    p.focus->changes.clear();  // the window's own focus on opening

    // Share: the panel opens as the app loses focus, copies, and closes as it comes back.
    const std::string text = "Hey! Try this out \nhttps://store.example/details?id=com.example";
    p.share.Share({"Lipstick Rush", text});
    p.Frames(2);
    std::printf("share_open %d\n", p.share.open() ? 1 : 0);
    probe::PrintList("focus_after_open", p.focus->changes);
    p.Pixel("share_card", DesktopShareSheet::CardRect());
    if (!shots.empty()) p.Shot(shots / "share.png");
    p.Click(DesktopShareSheet::CopyRect());
    char* clip = SDL_GetClipboardText();
    std::printf("clipboard_matches %d\n", clip && text == clip ? 1 : 0);
    SDL_free(clip);
    std::printf("share_open_after_copy %d\n", p.share.open() ? 1 : 0);
    p.Click(DesktopShareSheet::CloseRect());
    std::printf("share_open_after_close %d\n", p.share.open() ? 1 : 0);
    probe::PrintList("focus_after_close", p.focus->changes);
    std::printf("game_clicks_under_share %d\n", p.gameClicks);

    // Review: five stars open the store page, "Not now" and low marks do not.
    int storeOpens = 0;
    StoreReview::openStorePage() = [&] { ++storeOpens; };
    auto launch = [&] {
        auto info = p.review.RequestReviewFlow();
        if (info) p.review.LaunchReviewFlow(*info);
        p.Frames(2);
    };
    launch();
    std::printf("review_open %d\n", p.review.open() ? 1 : 0);
    p.Pixel("review_card", DesktopStoreReview::CardRect());
    if (!shots.empty()) p.Shot(shots / "review.png");
    p.Click(DesktopStoreReview::StarRect(5));
    std::printf("after_five_stars %d %d\n", p.review.open() ? 1 : 0, storeOpens);
    launch();
    p.Click(DesktopStoreReview::NotNowRect());
    std::printf("after_not_now %d %d\n", p.review.open() ? 1 : 0, storeOpens);
    launch();
    p.Click(DesktopStoreReview::StarRect(2));
    std::printf("after_two_stars %d %d\n", p.review.open() ? 1 : 0, storeOpens);
    std::printf("game_clicks_under_review %d\n", p.gameClicks);

    // With both shut the game takes the press again.
    p.Click(DesktopStoreReview::StarRect(3));
    std::printf("game_clicks_after %d\n", p.gameClicks);
    StoreReview::openStorePage() = nullptr;
    return 0;
}
