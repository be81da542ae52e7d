/*
 * Draws the sandbox overlay and handles its scene buttons, while Update measures the frame rate
 * that OnGUI shows. Prev and Next take the active scene's build index, step it through WrapIndex
 * against the counted scene list and load the result. DrawText needs no component instance, so
 * other components can draw outlined text with it.
 */
#include "painting/Kroma_Gui.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Screen.h"
#include "platform/core/World.h"

namespace lip {

LIP_REGISTER_COMPONENT(Kroma_Gui)

namespace {
GuiStyle MakeStyle(Color c) {
    GuiStyle s;
    s.fontSize = 20;
    s.bold = true;
    s.wordWrap = true;
    s.color = c;
    return s;
}

// Counts names from index 0 up to the first missing one; the 4096 cap ends the loop even if names
// never run out. Without an engine or scene loader the answer is 0.
int SceneCount() {
    Engine* e = Engine::Current();
    if (!e || !e->sceneLoader()) return 0;
    int n = 0;
    while (n < 4096 && e->sceneLoader()->NameAt(n)) ++n;
    return n;
}
}  // namespace

const GuiStyle& Kroma_Gui::whiteStyle() {
    static const GuiStyle s = MakeStyle({1, 1, 1, 1});
    return s;
}

const GuiStyle& Kroma_Gui::blackStyle() {
    static const GuiStyle s = MakeStyle({0, 0, 0, 1});
    return s;
}

void Kroma_Gui::DrawText(std::string_view text, TextAnchor anchor, float offsetX, float offsetY) {
    if (text.empty()) return;
    // Copies, because the alignment differs per call while the two base styles are shared.
    GuiStyle white = whiteStyle(), black = blackStyle();
    white.alignment = black.alignment = anchor;
    const Rect area{offsetX, offsetY, static_cast<float>(Screen::width()) - 2.0f * offsetX,
                    static_cast<float>(Screen::height()) - 2.0f * offsetY};
    auto shifted = [&](float dx, float dy) { return Rect{area.x + dx, area.y + dy, area.width, area.height}; };
    // The four black copies, each shifted by one pixel, must come before the white text, which
    // would otherwise be covered.
    Gui::Label(shifted(1, 0), text, black);
    Gui::Label(shifted(-1, 0), text, black);
    Gui::Label(shifted(0, 1), text, black);
    Gui::Label(shifted(0, -1), text, black);
    Gui::Label(area, text, white);
}

// A step past either end lands on the opposite end, whatever its size. An unlisted scene comes in
// as -1: in a list of 5, Prev gives -2 and so 4, while Next gives 0. An empty list gives 0.
int Kroma_Gui::WrapIndex(int current, int delta, int count) {
    if (count <= 0) return 0;
    int next = current + delta;
    if (next < 0) return count - 1;
    if (next >= count) return 0;
    return next;
}

void Kroma_Gui::Update() {
    counter += Time::deltaTime();
    frames += 1;
    if (counter >= 1.0f) {
        // Divides by the time really elapsed, which usually overshoots one second: 61 frames in
        // 1.01 s give about 60.4.
        fps = static_cast<float>(frames) / counter;
        counter = 0.0f;
        frames = 0;
    }
}

void Kroma_Gui::OnGUI() {
    Scene* scene = SceneManager::GetActiveScene();
    const int index = scene ? scene->buildIndex : -1;
    if (Gui::Button(Rect{5, 50, 100, 50}, "Reload")) {
        // A scene outside the list (the sandbox, opened by name) reloads by its name.
        if (index >= 0) SceneManager::LoadScene(index);
        else if (scene) SceneManager::LoadScene(scene->name);
    }
    if (Gui::Button(Rect{5, 105, 100, 50}, "Prev")) SceneManager::LoadScene(WrapIndex(index, -1, SceneCount()));
    if (Gui::Button(Rect{5, 160, 100, 50}, "Next")) SceneManager::LoadScene(WrapIndex(index, 1, SceneCount()));
    // fps stays 0 until the first full second has been measured, so no label appears before then.
    if (fps > 0.0f) DrawText("FPS: " + std::to_string(static_cast<int>(std::lround(fps))), TextAnchor::UpperLeft, 15, 15);
    if (!Header.empty()) DrawText(Header, TextAnchor::UpperCenter, 150, 15);
    if (!Footer.empty()) DrawText(Footer, TextAnchor::LowerCenter, 150, 15);
}

}  // namespace lip
