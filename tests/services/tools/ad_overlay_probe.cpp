// Shows the simulated ad network's overlays in a real window and reports what they drew, one "key values" line
// each, for the services tests (which start it under Xvfb): the share of dark pixels while an interstitial covers
// the screen, whether a click on its close button closed it, and the banner strip's pixels at the bottom.
#include <SDL.h>

#include <cstdio>
#include <string>

#include "platform/ads/SimulatedAdNetwork.h"
#include "platform/app/WindowSession.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"

using namespace lip;

namespace {

struct Probe {
    Engine engine;
    SimulatedAdNetwork net;
    WindowSession session;

    bool Open() {
        // Before the window, as the app runner does, so the overlay draws inside the GUI pass.
        engine.AddSystem(&net);
        RunOptions o;
        o.noSound = true;
        if (!session.Start(engine, o)) {
            std::printf("error %s\n", session.error().c_str());
            return false;
        }
        GameObject* cam = engine.world().CreateObject("Main Camera");
        cam->AddComponent<Camera>()->backgroundColor = Color(0.9f, 0.9f, 0.9f, 1);
        return true;
    }
    void Frame() {
        session.window().PumpEvents(engine);
        session.renderer().SetViewport(session.window().drawableWidth(), session.window().drawableHeight());
        engine.Step();
    }
    void FrameAndSwap() {
        Frame();
        session.window().SwapBuffers();
    }
    // Pixels in rows [y0, y1) from the top that pass the test, of all pixels in those rows.
    template <class Pred>
    std::pair<int, int> Count(int y0, int y1, Pred pred) {
        auto px = session.renderer().ReadPixels();
        int w = session.renderer().viewportWidth(), h = session.renderer().viewportHeight(), n = 0, all = 0;
        for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
            for (int x = 0; x < w; ++x, ++all)
                if (pred(&px[(static_cast<size_t>(h - 1 - y) * w + x) * 4])) ++n;
        return {n, all};
    }
    void Click(float x, float y) {
        SDL_WarpMouseInWindow(session.window().handle(), static_cast<int>(x), static_cast<int>(y));
        for (Uint32 t : {0u, static_cast<Uint32>(SDL_MOUSEBUTTONDOWN), static_cast<Uint32>(SDL_MOUSEBUTTONUP), 0u, 0u}) {
            if (t) {
                SDL_Event e{};
                e.type = t;
                e.button.button = SDL_BUTTON_LEFT;
                e.button.state = t == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
                e.button.x = static_cast<int>(x);
                e.button.y = static_cast<int>(y);
                e.button.windowID = SDL_GetWindowID(session.window().handle());
                SDL_PushEvent(&e);
            }
            FrameAndSwap();
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    Probe p;
    if (!p.Open()) return 2;
    AdNetworkSettings s;
    s.latency = 0;
    s.interstitialSeconds = 30;
    p.net.Configure(s);
    int closed = 0;
    p.net.onInterstitialClosed.Add([&](const AdInfo&) { ++closed; });
    p.net.Init("abcdef012");
    for (int i = 0; i < 3; ++i) p.FrameAndSwap();
    p.net.LoadInterstitial();
    for (int i = 0; i < 3; ++i) p.FrameAndSwap();
    std::printf("ready %d\n", p.net.IsInterstitialReady() ? 1 : 0);
    p.net.ShowInterstitial();
    for (int i = 0; i < 2; ++i) p.FrameAndSwap();
    p.Frame();
    const int w = p.session.window().drawableWidth(), h = p.session.window().drawableHeight();
    auto dark = p.Count(0, h, [](const uint8_t* c) { return c[0] < 60 && c[1] < 60 && c[2] < 70; });
    std::printf("overlay_dark_percent %d\n", dark.first * 100 / std::max(1, dark.second));
    auto title = p.Count(static_cast<int>(h * 0.35f), static_cast<int>(h * 0.45f),
                         [](const uint8_t* c) { return c[0] > 200 && c[1] > 200 && c[2] > 200; });
    std::printf("title_pixels %d\n", title.first);
    if (argc > 1) GlRenderer::WritePng(argv[1], w, h, p.session.renderer().ReadPixels());
    p.session.window().SwapBuffers();

    // The close button sits in the top-right corner.
    p.Click(w - w * 0.04f - w * 0.11f, h * 0.055f);
    for (int i = 0; i < 2; ++i) p.FrameAndSwap();
    std::printf("closed %d showing %d\n", closed, static_cast<int>(p.net.showing()));

    p.net.LoadBanner(AdBannerSize::Banner, AdBannerPosition::Bottom);
    for (int i = 0; i < 3; ++i) p.FrameAndSwap();
    p.Frame();
    auto strip = p.Count(h - 20, h, [](const uint8_t* c) { return c[0] > 200 && c[1] > 180 && c[2] < 160; });
    auto top = p.Count(0, 20, [](const uint8_t* c) { return c[0] > 200 && c[1] > 180 && c[2] < 160; });
    std::printf("banner_bottom_percent %d banner_top_percent %d\n", strip.first * 100 / std::max(1, strip.second),
                top.first * 100 / std::max(1, top.second));
    p.session.window().SwapBuffers();
    return 0;
}
