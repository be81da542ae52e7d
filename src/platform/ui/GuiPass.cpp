/*
 * Runs one ImGui frame across two engine phases. OnRender opens the frame and a full-screen window
 * and publishes this pass through Drawing, so that Gui calls land in that window. OnGui withdraws
 * the pass, closes the window, lets the developer panels draw and submits the result to OpenGL.
 * Both do nothing until Init has succeeded, and Init's fonts and context last until the
 * destructor.
 */
#include "platform/ui/GuiPass.h"

#include <SDL.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include "platform/core/Log.h"

namespace lip {

namespace {
// The pass that Gui draws into, set from the end of OnRender to the start of OnGui and null
// otherwise.
GuiPass* g_drawing = nullptr;

}  // namespace

GuiPass* GuiPass::Drawing() { return g_drawing; }

GuiPass::~GuiPass() {
    // Gui must not reach a destroyed pass through the global.
    if (g_drawing == this) g_drawing = nullptr;
    // Without a successful Init there is no context left to shut down.
    if (!ready_) return;
    if (frameOpen_) ImGui::EndFrame();
    // The backends go before the context, because they keep their state in it.
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    for (SDL_Cursor* c : cursors_)
        if (c) SDL_FreeCursor(c);
}

bool GuiPass::Init(SDL_Window* window, void* glContext, const std::filesystem::path& regularFont,
                   const std::filesystem::path& boldFont) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // nothing of the GUI's layout is kept between runs
    // The SDL backend sets the cursor every frame, which costs the X server a request and a flush each frame;
    // UpdateCursor sets it only when the GUI asks for another one.
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    auto load = [&](const std::filesystem::path& f) -> ImFont* {
        // With an error code, exists reports a failure instead of throwing, so a path that can't
        // be checked counts as missing.
        std::error_code ec;
        if (f.empty() || !std::filesystem::exists(f, ec)) {
            Log::Warning("GUI font " + f.string() + " not found; using the built-in one");
            return nullptr;
        }
        return io.Fonts->AddFontFromFileTTF(f.string().c_str(), kBakedFontSize);
    };
    regular_ = load(regularFont);
    bold_ = load(boldFont);
    // The regular font is settled first, because the bold one falls back to it.
    if (!regular_) regular_ = io.Fonts->AddFontDefault();
    if (!bold_) bold_ = regular_;
    if (!ImGui_ImplSDL2_InitForOpenGL(window, glContext) || !ImGui_ImplOpenGL3_Init("#version 330")) {
        Log::Error("the GUI pass could not start its backends");
        // ready_ stays false here, which turns event handling, both frame phases and the
        // destructor's shutdown into no-ops.
        ImGui::DestroyContext();
        return false;
    }
    ready_ = true;
    return true;
}

void GuiPass::ProcessEvent(const SDL_Event& event) {
    if (ready_) ImGui_ImplSDL2_ProcessEvent(&event);
}

void GuiPass::UpdateCursor() {
    const ImGuiIO& io = ImGui::GetIO();
    // When ImGui draws the pointer itself, the system cursor is hidden. The initial cursor_ of -2
    // equals no ImGui cursor, so the first call always goes through.
    const int wanted = io.MouseDrawCursor ? ImGuiMouseCursor_None : ImGui::GetMouseCursor();
    if (wanted == cursor_) return;
    cursor_ = wanted;
    if (wanted == ImGuiMouseCursor_None) {
        SDL_ShowCursor(SDL_FALSE);
        return;
    }
    SDL_SystemCursor shape = SDL_SYSTEM_CURSOR_ARROW;
    switch (wanted) {
        case ImGuiMouseCursor_TextInput: shape = SDL_SYSTEM_CURSOR_IBEAM; break;
        case ImGuiMouseCursor_ResizeAll: shape = SDL_SYSTEM_CURSOR_SIZEALL; break;
        case ImGuiMouseCursor_ResizeNS: shape = SDL_SYSTEM_CURSOR_SIZENS; break;
        case ImGuiMouseCursor_ResizeEW: shape = SDL_SYSTEM_CURSOR_SIZEWE; break;
        case ImGuiMouseCursor_ResizeNESW: shape = SDL_SYSTEM_CURSOR_SIZENESW; break;
        case ImGuiMouseCursor_ResizeNWSE: shape = SDL_SYSTEM_CURSOR_SIZENWSE; break;
        case ImGuiMouseCursor_Hand: shape = SDL_SYSTEM_CURSOR_HAND; break;
        case ImGuiMouseCursor_NotAllowed: shape = SDL_SYSTEM_CURSOR_NO; break;
        default: break;
    }
    // A reference to the slot, so a cursor created here is stored for reuse and freed by the
    // destructor.
    SDL_Cursor*& c = cursors_[static_cast<size_t>(shape)];
    if (!c) c = SDL_CreateSystemCursor(shape);
    if (c) SDL_SetCursor(c);
    SDL_ShowCursor(SDL_TRUE);
}

void GuiPass::OnRender() {
    if (!ready_) return;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    frameOpen_ = true;
    // Numbering restarts each frame so that the same button gets the same id again; ImGui follows
    // a press from frame to frame by id.
    ids_ = 0;
    // One borderless, see-through window over the whole screen holds what OnGUI draws.
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    // Begin reads the padding, so it can be popped right after. Without it, content would be inset
    // from the screen's edge.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::Begin("##ongui", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoFocusOnAppearing |
                     ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoMove);
    ImGui::PopStyleVar();
    g_drawing = this;
}

void GuiPass::OnGui() {
    if (!ready_ || !frameOpen_) return;
    // Cleared before the panels run, so a Gui call made from a panel draws nothing.
    g_drawing = nullptr;
    ImGui::End();
    if (panels) panels();
    // Render also ends the ImGui frame, so frameOpen_ is cleared and the destructor won't end it a
    // second time.
    ImGui::Render();
    frameOpen_ = false;
    // Runs after the panels, so that a cursor requested by any widget of this frame counts.
    UpdateCursor();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace lip
