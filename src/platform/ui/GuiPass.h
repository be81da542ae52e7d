#pragma once
// The immediate-mode GUI pass on Dear ImGui: it opens an ImGui frame in the render phase, lets components' OnGUI
// draw through Gui, and draws the result over the UI in the GUI phase. Only window runs create one.
#include <array>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/core/Engine.h"

struct SDL_Window;
struct SDL_Cursor;
union SDL_Event;
struct ImFont;

namespace lip {

class GuiPass : public EngineSystem {
public:
    GuiPass() = default;
    ~GuiPass() override;
    GuiPass(const GuiPass&) = delete;
    GuiPass& operator=(const GuiPass&) = delete;

    // Needs the window's GL context current. Missing fonts fall back to ImGui's own.
    bool Init(SDL_Window* window, void* glContext, const std::filesystem::path& regularFont,
              const std::filesystem::path& boldFont);
    void ProcessEvent(const SDL_Event& event);

    void OnRender() override;
    void OnGui() override;

    // Developer panels drawn after the components' GUI, on top of it (the inspector).
    std::function<void()> panels;

    // Set while a frame is open; Gui draws into it.
    static GuiPass* Drawing();
    ImFont* regularFont() const { return regular_; }
    ImFont* boldFont() const { return bold_; }
    static constexpr float kBakedFontSize = 32.0f;
    int nextId() { return ++ids_; }

private:
    // Shows the cursor the GUI asks for; SDL is called only when that changes.
    void UpdateCursor();

    bool ready_ = false;
    bool frameOpen_ = false;
    ImFont* regular_ = nullptr;
    ImFont* bold_ = nullptr;
    int ids_ = 0;
    int cursor_ = -2;  // the ImGuiMouseCursor shown; none yet
    std::array<SDL_Cursor*, 12> cursors_{};  // by SDL_SystemCursor, made on first use
};

}  // namespace lip
