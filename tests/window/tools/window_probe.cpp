// Runs a small scene in a real window and reports what it drew, heard or clicked, one "key values" line each, for
// the window tests (which start it under Xvfb). Modes:
//   shot PNG     lit boxes and a UI text; writes the frame and where the boxes and the text should be
//   texture      a textured box, before and after its texture is changed and applied
//   region       a textured box whose texture changes in a band of rows sent as a changed rectangle
//   meshedit     a box whose vertices are moved in place, before and after
//   button       a UI button pressed and released through SDL mouse events
//   sound [--nosound]  a tone played for half a second (run with SDL's disk audio driver)
//   inspector    the share of the screen that changes when F1 opens the inspector (LIPSTICK_INSPECTOR=1)
//   effects PNG  a burst of magenta particles on the left and a yellow text mesh on the right
//   transparent  two half-transparent quads made near first, far second, seen through each other
//   safearea     the screen and safe area with a simulated 100 pixel notch
//   gui          an OnGUI label and button, the button clicked through SDL mouse events
//   steady       a scene whose per-frame geometry changes every frame (particles, texts, a posed mesh, UI, GUI):
//                the buffer storage GL was given and the GL objects held, over its second 120 frames
//   shadow       a floor beside a box with a blob shadow, with the shadow pass on and off
//   sky          a near and a far box against the sky, and the sky at the top and at the horizon
//   reorder      two half-transparent quads that trade places after a settled frame, and a box whose renderer is off
//                past a mesh eviction while its mesh is replaced, then on again
//   redrawn      what the renderer keeps from frame to frame, changed under it: a text mesh moved, recoloured, moved
//                out of view and back, rested, rewritten, a UI text recoloured and rewritten, both destroyed; then two
//                particles passing each other
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "platform/app/WindowSession.h"
#include "ProbeKit.h"
#include "platform/assets/AudioClip.h"
#include "platform/assets/Material.h"
#include "platform/assets/Mesh.h"
#include "platform/assets/Sprite.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Screen.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/motion/ParticleSystem.h"
#include "platform/render/BlobShadow.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/TextMesh.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Gui.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

using namespace lip;

// Draws a bold yellow label over the top and a button in the middle of the screen.
class GuiProbe : public Component {
    LIP_COMPONENT(GuiProbe, Component)
public:
    int clicks = 0;
    bool wasActive = false;
    void OnGUI() override {
        wasActive = Gui::active();
        GuiStyle label;
        label.fontSize = 60;
        label.bold = true;
        label.color = Color(1, 1, 0, 1);
        label.alignment = TextAnchor::MiddleCenter;
        Gui::Label(labelRect(), "SCORE 100", label);
        GuiStyle button;
        button.background = Color(0, 0, 1, 1);
        if (Gui::Button(buttonRect(), "Go", button)) ++clicks;
    }
    static Rect labelRect() { return {20, 20, 500, 120}; }
    static Rect buttonRect() { return {170, 430, 200, 100}; }
};
LIP_REGISTER_COMPONENT(GuiProbe)

namespace {

struct Probe {
    Engine engine;
    WindowSession session;

    bool Open(bool sound, int safeAreaInset = 0) {
        RunOptions o;
        o.noSound = !sound;
        o.safeAreaInset = safeAreaInset;
        if (!session.Start(engine, o)) {
            std::printf("error %s\n", session.error().c_str());
            return false;
        }
        return true;
    }
    void Frame() { probe::StepFrame(engine, session); }
    // The colour at a screen pixel of the frame just drawn (before the swap).
    void PrintPixel(const char* key, Vector2 p) {
        auto px = session.renderer().ReadPixels();
        int w = session.renderer().viewportWidth(), h = session.renderer().viewportHeight();
        int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
        if (x < 0 || y < 0 || x >= w || y >= h) {
            std::printf("%s outside\n", key);
            return;
        }
        const uint8_t* c = &px[(static_cast<size_t>(y) * w + x) * 4];
        std::printf("%s %d %d %d\n", key, c[0], c[1], c[2]);
    }

    GameObject* MakeCamera() {
        GameObject* go = engine.world().CreateObject("Main Camera");
        go->tag = "MainCamera";
        go->transform()->SetPosition({0, 0, -5});
        auto* cam = go->AddComponent<Camera>();
        cam->backgroundColor = Color(0.05f, 0.05f, 0.1f, 1);
        return go;
    }
    MeshRenderer* MakeBox(const char* name, Vector3 at, Color color, float size = 1) {
        GameObject* go = engine.world().CreateObject(name);
        go->transform()->SetPosition(at);
        go->transform()->SetLocalScale({size, size, size});
        go->AddComponent<MeshFilter>()->sharedMesh = Mesh::CreateCube();
        auto* r = go->AddComponent<MeshRenderer>();
        auto m = std::make_shared<Material>("Lit", std::string(name) + " material");
        m->SetColor(color);
        r->SetSharedMaterial(m);
        return r;
    }
    // A see-through 3 x 3 quad facing the camera, in the transparent queue.
    GameObject* MakeGlassQuad(const char* name, float z, Color color) {
        GameObject* go = engine.world().CreateObject(name);
        go->transform()->SetPosition({0, 0, z});
        go->transform()->SetLocalScale({3, 3, 1});
        go->AddComponent<MeshFilter>()->sharedMesh = Mesh::CreateQuad();
        auto m = std::make_shared<Material>("Unlit/Transparent", name);
        m->SetColor(color);
        m->renderQueue = Material::TransparentQueue;
        go->AddComponent<MeshRenderer>()->SetSharedMaterial(m);
        return go;
    }
    // A yellow "$25" text mesh right of the centre.
    TextMesh* MakePriceTag() {
        GameObject* label = engine.world().CreateObject("Tag");
        label->transform()->SetPosition({1.2f, 0, 0});
        auto* tm = label->AddComponent<TextMesh>();
        tm->text = "$25";
        tm->color = Color(1, 1, 0, 1);
        tm->fontSize = 48;
        tm->characterSize = 2;
        return tm;
    }
    Canvas* MakeCanvas() {
        GameObject* go = engine.world().CreateObject("Canvas");
        go->AddComponent<RectTransform>();
        return go->AddComponent<Canvas>();
    }
    RectTransform* MakeWidget(const char* name, Canvas* canvas, Vector2 anchor, Vector2 size, Vector2 position) {
        GameObject* go = engine.world().CreateObject(name, canvas->transform());
        auto* rt = go->AddComponent<RectTransform>();
        rt->SetAnchorMin(anchor);
        rt->SetAnchorMax(anchor);
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(position);
        return rt;
    }
};

int Shot(const std::string& png) {
    Probe p;
    if (!p.Open(false)) return 2;
    GameObject* cam = p.MakeCamera();
    p.MakeBox("Red Box", {0, 0, 0}, Color(0.9f, 0.1f, 0.1f, 1));
    p.MakeBox("Green Box", {1.2f, -1.8f, 2}, Color(0.1f, 0.9f, 0.1f, 1), 0.6f);
    Canvas* canvas = p.MakeCanvas();
    RectTransform* label = p.MakeWidget("Title", canvas, {0.5f, 1}, {900, 200}, {0, -200});
    auto* text = label->gameObject()->AddComponent<Text>();
    text->text = "LIPSTICK";
    text->fontSize = 120;
    for (int i = 0; i < 3; ++i) p.Frame();
    auto* camera = cam->GetComponent<Camera>();
    Vector3 red = camera->WorldToScreenPoint({0, 0, 0});
    Vector3 green = camera->WorldToScreenPoint({1.2f, -1.8f, 2});
    Rect tr = label->ScreenRect();
    // The ray back through the green box's pixel passes through its centre.
    Ray ray = camera->ScreenPointToRay(green.xy());
    Vector3 toCentre = Vector3{1.2f, -1.8f, 2} - ray.origin;
    Vector3 off = toCentre - ray.direction * Vector3::Dot(toCentre, ray.direction);
    std::printf("ray_miss_mm %d\n", static_cast<int>(off.Magnitude() * 1000));
    std::printf("size %d %d\n", p.session.renderer().viewportWidth(), p.session.renderer().viewportHeight());
    std::printf("red %d %d\n", static_cast<int>(red.x), static_cast<int>(red.y));
    std::printf("green %d %d\n", static_cast<int>(green.x), static_cast<int>(green.y));
    std::printf("text %d %d %d %d\n", static_cast<int>(tr.x), static_cast<int>(tr.y), static_cast<int>(tr.width),
                static_cast<int>(tr.height));
    auto px = p.session.renderer().ReadPixels();
    bool ok = GlRenderer::WritePng(png, p.session.renderer().viewportWidth(), p.session.renderer().viewportHeight(), px);
    return ok ? 0 : 1;
}

int TextureChange() {
    Probe p;
    if (!p.Open(false)) return 2;
    GameObject* cam = p.MakeCamera();
    MeshRenderer* box = p.MakeBox("Box", {0, 0, 0}, Color::White(), 2);
    auto tex = Texture2D::CreateSolid(8, 8, Color(1, 0, 0, 1));
    box->sharedMaterial()->SetMainTexture(tex);
    Vector2 centre = cam->GetComponent<Camera>()->WorldToScreenPoint({0, 0, 0}).xy();
    p.Frame();
    p.PrintPixel("before", centre);
    p.session.window().SwapBuffers();
    tex->Fill(Color(0, 0, 1, 1));
    p.Frame();
    p.PrintPixel("unapplied", centre);
    p.session.window().SwapBuffers();
    tex->Apply();
    p.Frame();
    p.PrintPixel("after", centre);
    return 0;
}

// A painted band sent as a changed rectangle. The box's texture starts red; then its bottom four rows turn blue
// and are marked as a region, while its top four turn green unmarked. The region's frame must send just those
// rows (the green stays in main memory), and a whole Apply afterwards sends everything. Each frame reports its
// uploads (all, partial, texels) and a count of red, blue and green pixels down the box's middle column.
int RegionUpload() {
    Probe p;
    if (!p.Open(false)) return 2;
    GameObject* cam = p.MakeCamera();
    MeshRenderer* box = p.MakeBox("Box", {0, 0, 0}, Color::White(), 2);
    auto tex = Texture2D::CreateSolid(16, 16, Color(1, 0, 0, 1));
    box->sharedMaterial()->SetMainTexture(tex);
    Camera* c = cam->GetComponent<Camera>();
    const int x = static_cast<int>(c->WorldToScreenPoint({0, 0, -1}).x);
    const int yLo = static_cast<int>(c->WorldToScreenPoint({0, -0.9f, -1}).y);
    const int yHi = static_cast<int>(c->WorldToScreenPoint({0, 0.9f, -1}).y);
    auto report = [&](const char* key) {
        const GlRenderer::Stats& st = p.session.renderer().stats();
        std::printf("%s_uploads %d %d %lld\n", key, st.textureUploads, st.partialTextureUploads, st.texelsUploaded);
        auto px = p.session.renderer().ReadPixels();
        const int w = p.session.renderer().viewportWidth();
        int red = 0, blue = 0, green = 0;
        for (int y = std::min(yLo, yHi); y <= std::max(yLo, yHi); ++y) {
            const uint8_t* q = &px[(static_cast<size_t>(y) * w + x) * 4];
            const int r = q[0], g = q[1], b = q[2];
            if (r > g + 40 && r > b + 40) ++red;
            else if (b > r + 40 && b > g + 40) ++blue;
            else if (g > r + 40 && g > b + 40) ++green;
        }
        std::printf("%s_column %d %d %d\n", key, red, blue, green);
        p.session.window().SwapBuffers();
    };
    p.Frame();
    report("first");
    for (int ty = 0; ty < 16; ++ty)
        for (int tx = 0; tx < 16; ++tx) {
            if (ty < 4) tex->SetPixel(tx, ty, Color(0, 0, 1, 1));
            if (ty >= 12) tex->SetPixel(tx, ty, Color(0, 1, 0, 1));
        }
    tex->ApplyRegion(0, 0, 16, 4);
    p.Frame();
    report("region");
    tex->Apply();
    p.Frame();
    report("whole");
    return 0;
}

// A mesh edited in place (the same vertex count, moved 1.5 units right) shows moved in the next frame.
int MeshEdit() {
    Probe p;
    if (!p.Open(false)) return 2;
    GameObject* cam = p.MakeCamera();
    MeshRenderer* box = p.MakeBox("Box", {0, 0, 0}, Color(0, 1, 0, 1), 2);
    Mesh& mesh = *box->gameObject()->GetComponent<MeshFilter>()->sharedMesh;
    Camera* c = cam->GetComponent<Camera>();
    Vector2 centre = c->WorldToScreenPoint({0, 0, 0}).xy(), moved = c->WorldToScreenPoint({1.5f, 0, 0}).xy();
    p.Frame();
    p.PrintPixel("centre_before", centre);
    p.PrintPixel("moved_before", moved);
    p.session.window().SwapBuffers();
    for (Vector3& v : mesh.vertices) v.x += 0.75f;  // local units: the box is scaled by 2
    mesh.RecalculateBounds();
    p.Frame();
    p.PrintPixel("centre_after", centre);
    p.PrintPixel("moved_after", moved);
    return 0;
}

int ButtonPress() {
    Probe p;
    if (!p.Open(false)) return 2;
    p.MakeCamera();
    Canvas* canvas = p.MakeCanvas();
    RectTransform* rt = p.MakeWidget("Play", canvas, {0.5f, 0.5f}, {400, 200}, {0, 0});
    rt->gameObject()->AddComponent<Image>()->color = Color(1, 1, 1, 1);
    int clicks = 0;
    rt->gameObject()->AddComponent<Button>()->AddListener([&] { ++clicks; });
    p.Frame();
    Rect r = rt->ScreenRect();
    // Window coordinates run from the top-left; the screen's from the bottom-left.
    int wx = static_cast<int>(r.center().x), wy = p.session.window().drawableHeight() - static_cast<int>(r.center().y);
    auto push = [&](Uint32 type) { probe::PushMouseButton(p.session.window().handle(), type, wx, wy); };
    push(SDL_MOUSEBUTTONDOWN);
    p.Frame();
    p.PrintPixel("held", r.center());
    std::printf("clicks_while_held %d\n", clicks);
    push(SDL_MOUSEBUTTONUP);
    p.Frame();
    p.Frame();
    p.PrintPixel("released", r.center());
    std::printf("clicks %d\n", clicks);
    return 0;
}

int Sound(bool sound) {
    Probe p;
    if (!p.Open(sound)) return 2;
    std::printf("device %d\n", p.session.soundDevice() ? 1 : 0);
    GameObject* go = p.engine.world().CreateObject("Speaker");
    auto* src = go->AddComponent<AudioSource>();
    src->clip = AudioClip::CreateTone("tone", 440, 0.4f, 0.5f);
    src->Play();
    for (int i = 0; i < 40; ++i) {
        p.Frame();
        p.session.window().SwapBuffers();
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    std::printf("played %d\n", src->isPlaying() ? 1 : 0);
    return 0;
}

int GuiPassProbe() {
    Probe p;
    if (!p.Open(false)) return 2;
    p.MakeCamera();
    auto* probe = p.engine.world().CreateObject("Gui")->AddComponent<GuiProbe>();
    const int h = p.session.window().drawableHeight();
    for (int i = 0; i < 2; ++i) {
        p.Frame();
        p.session.window().SwapBuffers();
    }
    p.Frame();
    std::printf("active %d\n", probe->wasActive ? 1 : 0);
    // Count the label's yellow pixels; GUI rectangles run from the top-left.
    Rect lr = GuiProbe::labelRect();
    auto px = p.session.renderer().ReadPixels();
    int w = p.session.renderer().viewportWidth(), yellow = 0;
    for (int y = static_cast<int>(lr.y); y < static_cast<int>(lr.yMax()); ++y)
        for (int x = static_cast<int>(lr.x); x < static_cast<int>(lr.xMax()); ++x) {
            const uint8_t* c = &px[(static_cast<size_t>(h - 1 - y) * w + x) * 4];
            if (c[0] > 200 && c[1] > 200 && c[2] < 80) ++yellow;
        }
    std::printf("label_pixels %d\n", yellow);
    // Near the button's corner, clear of its caption.
    Rect br = GuiProbe::buttonRect();
    p.PrintPixel("button_fill", {br.x + 6, static_cast<float>(h) - (br.y + 6)});
    p.session.window().SwapBuffers();
    Vector2 c = GuiProbe::buttonRect().center();
    auto push = [&](Uint32 type) {
        probe::PushMouseButton(p.session.window().handle(), type, static_cast<int>(c.x), static_cast<int>(c.y));
    };
    // ImGui wants the pointer to hover before it takes a press.
    SDL_WarpMouseInWindow(p.session.window().handle(), static_cast<int>(c.x), static_cast<int>(c.y));
    for (Uint32 t : {0u, static_cast<Uint32>(SDL_MOUSEBUTTONDOWN), static_cast<Uint32>(SDL_MOUSEBUTTONUP), 0u, 0u}) {
        if (t) push(t);
        p.Frame();
        p.session.window().SwapBuffers();
    }
    std::printf("gui_clicks %d\n", probe->clicks);
    return 0;
}

// Counts pixels of the frame just drawn inside a screen rectangle that pass a test.
template <class Pred>
int CountPixels(Probe& p, Rect r, Pred pred) {
    auto px = p.session.renderer().ReadPixels();
    int w = p.session.renderer().viewportWidth(), h = p.session.renderer().viewportHeight(), n = 0;
    for (int y = std::max(0, static_cast<int>(r.y)); y < std::min(h, static_cast<int>(r.yMax())); ++y)
        for (int x = std::max(0, static_cast<int>(r.x)); x < std::min(w, static_cast<int>(r.xMax())); ++x)
            if (pred(&px[(static_cast<size_t>(y) * w + x) * 4])) ++n;
    return n;
}

int Effects(const std::string& png) {
    Probe p;
    if (!p.Open(false)) return 2;
    p.MakeCamera();
    GameObject* fx = p.engine.world().CreateObject("Sparks");
    fx->transform()->SetPosition({-1.2f, 0, 0});
    auto* ps = fx->AddComponent<ParticleSystem>();
    ps->startColor = Color(1, 0, 1, 1);
    ps->startSpeed = 0.5f;
    ps->startSize = 0.3f;
    ps->emissionRate = 0;
    ps->loop = true;
    ps->randomSeed = 7;
    ps->Emit(40);
    p.MakePriceTag();
    for (int i = 0; i < 2; ++i) p.Frame();
    const int w = p.session.renderer().viewportWidth(), h = p.session.renderer().viewportHeight();
    Rect left(0, 0, w * 0.5f, static_cast<float>(h)), right(w * 0.5f, 0, w * 0.5f, static_cast<float>(h));
    auto magenta = [](const uint8_t* c) { return c[0] > 100 && c[2] > 100 && c[1] < 60; };
    auto yellow = [](const uint8_t* c) { return c[0] > 150 && c[1] > 150 && c[2] < 80; };
    std::printf("particles_left %d\n", CountPixels(p, left, magenta));
    std::printf("particles_right %d\n", CountPixels(p, right, magenta));
    std::printf("text_right %d\n", CountPixels(p, right, yellow));
    std::printf("text_left %d\n", CountPixels(p, left, yellow));
    auto px = p.session.renderer().ReadPixels();
    return GlRenderer::WritePng(png, w, h, px) ? 0 : 1;
}

// Each stage changes something the renderer keeps laid out from the last frame, then counts what shows.
int Redrawn() {
    Probe p;
    if (!p.Open(false)) return 2;
    p.engine.clock().SetFixedStep(true);
    p.MakeCamera();
    TextMesh* tm = p.MakePriceTag();
    Canvas* canvas = p.MakeCanvas();
    RectTransform* rt = p.MakeWidget("Title", canvas, {0.5f, 0.9f}, {400, 100}, {0, 0});
    auto* ui = rt->gameObject()->AddComponent<Text>();
    ui->text = "HELLO";
    ui->fontSize = 60;
    ui->color = Color(1, 0, 0, 1);
    const int w = p.session.renderer().viewportWidth(), h = p.session.renderer().viewportHeight();
    // The text mesh stays in the middle band, the UI text above it.
    Rect left(0, h * 0.25f, w * 0.5f, h * 0.5f), right(w * 0.5f, h * 0.25f, w * 0.5f, h * 0.5f);
    Rect top(0, h * 0.8f, static_cast<float>(w), h * 0.2f);
    auto yellow = [](const uint8_t* c) { return c[0] > 150 && c[1] > 150 && c[2] < 80; };
    auto cyan = [](const uint8_t* c) { return c[0] < 80 && c[1] > 150 && c[2] > 150; };
    auto red = [](const uint8_t* c) { return c[0] > 150 && c[1] < 80 && c[2] < 80; };
    auto green = [](const uint8_t* c) { return c[0] < 80 && c[1] > 150 && c[2] < 80; };
    auto show = [&](const char* stage) {
        p.Frame();
        probe::PrintList(std::string(stage) + "_mesh_yellow",
                         {CountPixels(p, left, yellow), CountPixels(p, right, yellow)});
        probe::PrintList(std::string(stage) + "_mesh_cyan", {CountPixels(p, left, cyan), CountPixels(p, right, cyan)});
        probe::PrintList(std::string(stage) + "_ui", {CountPixels(p, top, red), CountPixels(p, top, green)});
        probe::PrintList(std::string(stage) + "_texts", {p.session.renderer().stats().texts});
        p.session.window().SwapBuffers();
    };
    p.Frame();
    show("start");
    tm->transform()->SetPosition({-1.2f, 0, 0});
    ui->color = Color(0, 1, 0, 1);
    show("moved");
    tm->color = Color(0, 1, 1, 1);
    show("recoloured");
    // Out of view it leaves the batch; back in view, and after resting long enough for its kept layout to be
    // dropped, it shows again.
    tm->transform()->SetPosition({40, 0, 0});
    show("away");
    tm->transform()->SetPosition({-1.2f, 0, 0});
    show("back");
    tm->gameObject()->SetActive(false);
    for (int i = 0; i < 300; ++i) p.Frame();
    tm->gameObject()->SetActive(true);
    show("rested");
    tm->text = "-";
    ui->text = "I";
    show("rewritten");
    Destroy(tm->gameObject());
    Destroy(rt->gameObject());
    p.Frame();
    show("destroyed");

    // Red particles standing still (enough of them for the renderer's radix sort), and a blue one coming towards
    // the camera through them: whichever is nearer covers the other where they overlap, before and after they pass.
    auto emitter = [&](const char* name, Vector3 at, Color color, float speed, int count) {
        GameObject* go = p.engine.world().CreateObject(name);
        go->transform()->SetPosition(at);
        go->transform()->SetEulerAngles({0, 180, 0});  // emitting towards the camera
        auto* ps = go->AddComponent<ParticleSystem>();
        ps->startColor = color;
        ps->startSpeed = speed;
        ps->startSize = 1.5f;
        ps->startLifetime = 100;
        ps->coneAngle = 0;
        ps->emissionRate = 0;
        ps->loop = true;
        ps->Emit(count);
        return go;
    };
    emitter("Still", {0, 0, 0}, Color(1, 0, 0, 1), 0, 60);
    emitter("Coming", {0, 0, 1.5f}, Color(0, 0, 1, 1), 3, 1);
    const Vector2 centre{w * 0.5f, h * 0.5f};
    for (int f = 0; f < 60; ++f) {
        p.Frame();
        if (f == 2) p.PrintPixel("particles_before", centre);
        if (f == 59) p.PrintPixel("particles_after", centre);
        p.session.window().SwapBuffers();
    }
    return 0;
}

int ShadowPass() {
    Probe p;
    if (!p.Open(false)) return 2;
    GameObject* cam = p.MakeCamera();
    cam->transform()->SetPosition({0, 5, -7});
    cam->transform()->SetLocalEulerAngles({35, 0, 0});
    MeshRenderer* floor = p.MakeBox("Floor", {0, -0.25f, 0}, Color(0.8f, 0.8f, 0.8f, 1));
    floor->transform()->SetLocalScale({20, 0.5f, 20});
    MeshRenderer* box = p.MakeBox("Box", {0, 0.5f, 0}, Color(0.9f, 0.9f, 0.9f, 1));
    auto* shadow = box->gameObject()->AddComponent<BlobShadow>();
    shadow->size = {4, 4};
    shadow->opacity = 0.8f;
    Camera* c = cam->GetComponent<Camera>();
    // Beside the box, inside its shadow; and a little further off, out of it.
    Vector2 shaded = c->WorldToScreenPoint({0.8f, 0, 0}).xy(), open = c->WorldToScreenPoint({1.2f, 0, 2.4f}).xy();
    p.Frame();
    p.PrintPixel("shaded", shaded);
    p.PrintPixel("open", open);
    std::printf("shadows %d\n", p.session.renderer().stats().shadows);
    p.session.window().SwapBuffers();
    box->transform()->SetPosition({0, 10.5f, 0});  // too high to cast
    p.Frame();
    p.PrintPixel("risen", shaded);
    p.session.window().SwapBuffers();
    box->transform()->SetPosition({0, 0.5f, 0});
    p.session.renderer().drawShadows = false;
    p.Frame();
    p.PrintPixel("pass_off", shaded);
    return 0;
}

int SkyAndFog() {
    Probe p;
    if (!p.Open(false)) return 2;
    GameObject* cam = p.MakeCamera();
    auto* c = cam->GetComponent<Camera>();
    c->backgroundColor = Color(0.62f, 0.86f, 0.97f, 1);
    c->farClipPlane = 400;
    p.MakeBox("Near", {-0.6f, 0, 0}, Color(0.9f, 0.1f, 0.1f, 1));
    p.MakeBox("Far", {60, 0, 250}, Color(0.9f, 0.1f, 0.1f, 1), 40);
    p.Frame();
    const int w = p.session.renderer().viewportWidth(), h = p.session.renderer().viewportHeight();
    p.PrintPixel("near", c->WorldToScreenPoint({-0.6f, 0, -0.5f}).xy());
    p.PrintPixel("far", c->WorldToScreenPoint({60, 0, 230}).xy());
    p.PrintPixel("top", {w * 0.55f, h - 2.0f});
    p.PrintPixel("horizon", {w * 0.55f, h * 0.5f + 40});
    return 0;
}

int TransparentOrder() {
    Probe p;
    if (!p.Open(false)) return 2;
    GameObject* cam = p.MakeCamera();
    auto quad = [&](const char* name, float z, Color c) { return p.MakeGlassQuad(name, z, c); };
    quad("Near Blue", 0, Color(0, 0, 1, 0.5f));
    quad("Far Red", 2, Color(1, 0, 0, 0.5f));
    p.Frame();
    p.PrintPixel("centre", cam->GetComponent<Camera>()->WorldToScreenPoint({0, 0, 0}).xy());
    return 0;
}

int Reorder() {
    Probe p;
    if (!p.Open(false)) return 2;
    GameObject* cam = p.MakeCamera();
    auto quad = [&](const char* name, float z, Color c) { return p.MakeGlassQuad(name, z, c); };
    GameObject* blue = quad("Blue", 0, Color(0, 0, 1, 0.5f));
    quad("Red", 2, Color(1, 0, 0, 0.5f));
    MeshRenderer* box = p.MakeBox("Box", {0, -2.5f, 2}, Color(0, 1, 0, 1));
    Camera* c = cam->GetComponent<Camera>();
    const Vector2 centre = c->WorldToScreenPoint({0, 0, 0}).xy(), boxAt = c->WorldToScreenPoint({0, -2.5f, 1.5f}).xy();
    const auto& stats = p.session.renderer().stats();
    p.Frame();
    std::printf("sorts_first %d\n", stats.orderSorts);
    p.session.window().SwapBuffers();
    p.Frame();
    std::printf("sorts_settled %d\n", stats.orderSorts);
    p.PrintPixel("centre_before", centre);
    p.session.window().SwapBuffers();
    blue->transform()->SetPosition({0, 0, 4});
    p.Frame();
    std::printf("sorts_swapped %d\n", stats.orderSorts);
    p.PrintPixel("centre_after", centre);
    p.session.window().SwapBuffers();
    // Off for longer than the renderer keeps unused meshes, and given a new mesh meanwhile: what it held is gone.
    box->SetEnabled(false);
    probe::ShowFrames(p.engine, p.session, 260);
    box->gameObject()->GetComponent<MeshFilter>()->sharedMesh = Mesh::CreateCube();
    box->SetEnabled(true);
    p.Frame();
    p.PrintPixel("box", boxAt);
    return 0;
}

int SafeArea() {
    Probe p;
    if (!p.Open(false, 100)) return 2;
    Rect a = Screen::safeArea();
    std::printf("screen %d %d\n", Screen::width(), Screen::height());
    std::printf("safe %d %d %d %d\n", static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(a.width),
                static_cast<int>(a.height));
    return 0;
}

int InspectorToggle() {
    Probe p;
    if (!p.Open(false)) return 2;
    p.MakeCamera();
    p.MakeBox("Box", {0, 0, 0}, Color(0.9f, 0.1f, 0.1f, 1));
    p.Frame();
    auto before = p.session.renderer().ReadPixels();
    p.session.window().SwapBuffers();
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_F1;
    e.key.windowID = SDL_GetWindowID(p.session.window().handle());
    SDL_PushEvent(&e);
    for (int i = 0; i < 3; ++i) {
        p.Frame();
        if (i < 2) p.session.window().SwapBuffers();
    }
    auto after = p.session.renderer().ReadPixels();
    size_t changed = 0;
    for (size_t i = 0; i + 3 < after.size(); i += 4)
        if (std::abs(int(after[i]) - int(before[i])) + std::abs(int(after[i + 1]) - int(before[i + 1])) > 30) ++changed;
    std::printf("changed_percent %d\n", static_cast<int>(changed * 100 / (after.size() / 4)));
    return 0;
}

}  // namespace

// Everything that sends geometry anew each frame, with sizes that vary from frame to frame.
int Steady() {
    Probe p;
    if (!p.Open(false)) return 2;
    p.MakeCamera();
    for (int i = 0; i < 12; ++i)
        p.MakeBox("Box", {static_cast<float>(i % 4) - 1.5f, static_cast<float>(i / 4) - 1.0f, 2}, Color(0.2f, 0.8f, 0.3f, 1),
                  0.4f);
    auto* ps = p.engine.world().CreateObject("Sparks")->AddComponent<ParticleSystem>();
    ps->emissionRate = 300;
    ps->startLifetime = 0.7f;
    ps->loop = true;
    ps->randomSeed = 3;
    ps->Play();
    auto* tm = p.engine.world().CreateObject("Tag")->AddComponent<TextMesh>();
    tm->fontSize = 32;
    GameObject* face = p.engine.world().CreateObject("Face");
    face->transform()->SetPosition({1.5f, 1, 0});
    auto mesh = Mesh::CreateCube();
    mesh->AddBlendShapeFrame("Swell", std::vector<Vector3>(mesh->vertices.size(), Vector3{0.3f, 0.3f, 0.3f}));
    auto* skin = face->AddComponent<SkinnedMeshRenderer>();
    skin->sharedMesh = mesh;
    skin->SetSharedMaterial(std::make_shared<Material>("Lit", "face"));
    Canvas* canvas = p.MakeCanvas();
    auto picture = std::make_shared<Texture2D>(8, 8, TextureFormat::RGBA32, false, "picture");
    picture->Apply(false);
    p.MakeWidget("Picture", canvas, {0.5f, 0.8f}, {120, 120}, {})->gameObject()->AddComponent<Image>()->sprite =
        Sprite::Create(picture);
    auto* score = p.MakeWidget("Score", canvas, {0.5f, 0.5f}, {400, 300}, {})->gameObject()->AddComponent<Text>();
    score->fontSize = 40;
    p.MakeWidget("Panel", canvas, {0.5f, 0.2f}, {300, 80}, {})->gameObject()->AddComponent<Image>();
    p.engine.world().CreateObject("Gui")->AddComponent<GuiProbe>();
    int64_t allocations = 0;
    size_t objectsBefore = 0;
    for (int f = 0; f < 240; ++f) {
        // Texts of changing length: uploads grow and shrink from frame to frame.
        std::string digits(static_cast<size_t>(1 + f % 17), static_cast<char>('0' + f % 10));
        tm->text = digits;
        score->text = digits + "\n" + digits;
        skin->SetBlendShapeWeight(0, static_cast<float>(f % 100));
        p.Frame();
        p.session.window().SwapBuffers();
        if (f == 119) objectsBefore = p.session.renderer().glObjectCount();
        if (f >= 120) allocations += p.session.renderer().stats().bufferAllocations;
    }
    std::printf("late_allocations %lld\n", static_cast<long long>(allocations));
    std::printf("gl_objects %zu %zu\n", objectsBefore, p.session.renderer().glObjectCount());
    std::printf("particles %zu\n", ps->particles().size());
    return 0;
}

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    int rc;
    if (mode == "shot" && argc > 2) rc = Shot(argv[2]);
    else if (mode == "texture") rc = TextureChange();
    else if (mode == "meshedit") rc = MeshEdit();
    else if (mode == "region") rc = RegionUpload();
    else if (mode == "gui") rc = GuiPassProbe();
    else if (mode == "steady") rc = Steady();
    else if (mode == "inspector") rc = InspectorToggle();
    else if (mode == "safearea") rc = SafeArea();
    else if (mode == "transparent") rc = TransparentOrder();
    else if (mode == "reorder") rc = Reorder();
    else if (mode == "shadow") rc = ShadowPass();
    else if (mode == "sky") rc = SkyAndFog();
    else if (mode == "redrawn") rc = Redrawn();
    else if (mode == "effects" && argc > 2) rc = Effects(argv[2]);
    else if (mode == "button") rc = ButtonPress();
    else if (mode == "sound") rc = Sound(!(argc > 2 && std::string(argv[2]) == "--nosound"));
    else {
        std::fprintf(stderr, "usage: window_probe shot PNG | texture | region | meshedit | button | gui | steady | inspector | safearea | transparent | reorder | shadow | sky | redrawn | effects PNG | sound [--nosound]\n");
        return 2;
    }
    std::fflush(stdout);
    return rc;
}
