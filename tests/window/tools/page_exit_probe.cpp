// A page with PageMotion in a real window: it is closed with SetActive(false) and its pixels are read frame by frame
// while its picture leaves; its button is clicked through SDL right after a close. For PageExitWindowTest (run under
// Xvfb). Reports one "key values" line each; with a folder argument it also writes exit_<frame>.png there.
#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "game/PageMotion.h"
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

namespace {

struct Probe {
    Engine engine;
    WindowSession session;
    GameObject* page = nullptr;
    GameObject* button = nullptr;
    int clicks = 0;

    bool Open() {
        RunOptions o;
        o.noSound = true;
        if (!session.Start(engine, o)) {
            std::printf("error %s\n", session.error().c_str());
            return false;
        }
        engine.clock().SetFixedStep(true);
        GameObject* cam = engine.world().CreateObject("Main Camera");
        cam->tag = "MainCamera";
        cam->AddComponent<Camera>()->backgroundColor = Color(0, 0, 0, 1);
        GameObject* canvas = engine.world().CreateObject("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
        // A white card of 800 x 800 canvas units in the middle, and a red button on its lower half.
        page = engine.world().CreateObject("Page", canvas->transform());
        page->AddComponent<RectTransform>()->SetSizeDelta({800, 800});
        page->AddComponent<Image>()->color = Color::White();
        button = engine.world().CreateObject("Button", page->transform());
        auto* rt = button->AddComponent<RectTransform>();
        rt->SetSizeDelta({400, 160});
        rt->SetAnchoredPosition({0, -250});
        button->AddComponent<Image>()->color = Color(1, 0, 0, 1);
        button->AddComponent<Button>()->AddListener([this] { ++clicks; });
        page->AddComponent<PageMotion>();
        return true;
    }
    void Frame() { probe::StepFrame(engine, session); }
    void Frames(int n) { probe::ShowFrames(engine, session, n); }
    // Screen pixels from the bottom-left, as the renderer counts.
    Vector2 Centre(GameObject* go) { return go->GetComponent<RectTransform>()->ScreenRect().center(); }
    // A press and release at a point given from the bottom-left.
    void Click(Vector2 p) {
        const int x = static_cast<int>(p.x), y = session.renderer().viewportHeight() - 1 - static_cast<int>(p.y);
        auto push = [&](Uint32 type) { probe::PushMouseButton(session.window().handle(), type, x, y); };
        SDL_WarpMouseInWindow(session.window().handle(), x, y);
        push(SDL_MOUSEBUTTONDOWN);
        Frames(1);
        push(SDL_MOUSEBUTTONUP);
        Frames(2);
    }
    // One frame; the green channel of each point (white card 255, red button and black screen 0).
    std::vector<int> Green(const std::vector<Vector2>& points, const std::filesystem::path& shot = {}) {
        Frame();
        auto px = session.renderer().ReadPixels();
        const int w = session.renderer().viewportWidth();
        std::vector<int> out;
        for (Vector2 p : points)
            out.push_back(px[(static_cast<size_t>(p.y) * w + static_cast<size_t>(p.x)) * 4 + 1]);
        if (!shot.empty())
            GlRenderer::WritePng(shot, w, session.renderer().viewportHeight(), px);
        session.window().SwapBuffers();
        return out;
    }
};

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path shots = argc > 1 ? argv[1] : "";
    Probe p;
    if (!p.Open()) return 2;
    p.Frames(30);  // grown in
    const Rect card = p.page->GetComponent<RectTransform>()->ScreenRect();
    // The card's centre, and a point near its corner that an 0.8 picture no longer covers.
    const std::vector<Vector2> points = {card.center(), {card.x + card.width * 0.05f, card.y + card.height * 0.95f}};
    probe::PrintList("open", p.Green(points));

    // Closed: logically at once, visibly over the page's exit time (0.25 s, 15 frames at 60 per second).
    p.page->SetActive(false);
    std::printf("active_after_close %d\n", p.page->activeInHierarchy() ? 1 : 0);
    std::vector<int> centre, corner;
    for (int f = 0; f < 24; ++f) {
        const auto g = p.Green(points, !shots.empty() && f % 4 == 0
                                           ? shots / ("exit_" + std::to_string(f) + ".png")
                                           : std::filesystem::path{});
        centre.push_back(g[0]);
        corner.push_back(g[1]);
    }
    probe::PrintList("fade_centre", centre);
    probe::PrintList("fade_corner", corner);

    // Open, the button takes a click; right after a close its picture is still there, and a click on it does nothing.
    p.page->SetActive(true);
    p.Frames(30);
    const Vector2 buttonAt = p.Centre(p.button);
    p.Click(buttonAt);
    std::printf("clicks_open %d\n", p.clicks);
    p.page->SetActive(false);
    p.Click(buttonAt);
    std::printf("clicks_after_close %d\n", p.clicks);

    // Reopened while its picture leaves: the picture goes, and the page grows in as usual.
    p.Frames(20);
    p.page->SetActive(false);
    p.Frames(3);
    p.page->SetActive(true);
    probe::PrintList("reopened_first", p.Green(points));
    p.Frames(30);
    probe::PrintList("reopened", p.Green(points));
    p.page->SetActive(false);
    p.Frames(20);
    probe::PrintList("closed_again", p.Green(points));
    return 0;
}
