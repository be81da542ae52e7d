/*
 * Draws labels and buttons into the ImGui window that GuiPass holds open. Label measures its text,
 * places it by anchor and writes straight to the window's draw list, while Button is a real ImGui
 * widget with temporary style changes. Both convert screen pixels to ImGui units first, and both
 * do nothing unless a pass is drawing.
 */
#include "platform/ui/Gui.h"

#include <cfloat>
#include <string>

#include <imgui.h>

#include "platform/ui/GuiPass.h"

namespace lip {

namespace {
ImU32 ToImColor(Color c) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a)); }

// Top-left screen pixels to ImGui's window units.
ImVec2 ToIm(float x, float y) {
    // At a framebuffer scale of 2, pixel 200 becomes unit 100. A scale that isn't positive counts
    // as 1, which avoids dividing by zero.
    ImVec2 s = ImGui::GetIO().DisplayFramebufferScale;
    return ImVec2(x / (s.x > 0 ? s.x : 1), y / (s.y > 0 ? s.y : 1));
}

ImVec2 AlignedTextPos(ImFont* font, float size, Rect r, std::string_view text, TextAnchor a, float wrap) {
    ImVec2 tl = ToIm(r.x, r.y), br = ToIm(r.xMax(), r.yMax());
    ImVec2 ts = font->CalcTextSizeA(size, FLT_MAX, wrap, text.data(), text.data() + text.size());
    // The anchor's number is read as row * 3 + column, and each step moves the text by half the
    // free space. Value 5 gives column 2 and row 1: right edge, middle height. Reordering the enum
    // would break this.
    int col = static_cast<int>(a) % 3, row = static_cast<int>(a) / 3;
    return ImVec2(tl.x + (br.x - tl.x - ts.x) * 0.5f * static_cast<float>(col),
                  tl.y + (br.y - tl.y - ts.y) * 0.5f * static_cast<float>(row));
}
}  // namespace


bool Gui::active() { return GuiPass::Drawing() != nullptr; }

void Gui::Label(Rect rect, std::string_view text, const GuiStyle& style) {
    GuiPass* pass = GuiPass::Drawing();
    if (!pass || text.empty()) return;
    ImFont* font = style.bold ? pass->boldFont() : pass->regularFont();
    float size = style.fontSize > 0 ? ToIm(static_cast<float>(style.fontSize), 0).x : GuiPass::kBakedFontSize * 0.5f;
    // A wrap width of 0 tells ImGui not to break lines.
    float wrap = style.wordWrap ? ToIm(rect.width, 0).x : 0.0f;
    ImVec2 pos = AlignedTextPos(font, size, rect, text, style.alignment, wrap);
    ImGui::GetWindowDrawList()->AddText(font, size, pos, ToImColor(style.color), text.data(), text.data() + text.size(),
                                        wrap);
}

bool Gui::Button(Rect rect, std::string_view text, const GuiStyle& style) {
    GuiPass* pass = GuiPass::Drawing();
    if (!pass) return false;
    ImFont* font = style.bold ? pass->boldFont() : pass->regularFont();
    float size = style.fontSize > 0 ? ToIm(static_cast<float>(style.fontSize), 0).x : GuiPass::kBakedFontSize * 0.5f;
    // The id comes from the call count, so buttons with the same text stay distinct. It must be
    // taken once per button, in a steady order from frame to frame.
    ImGui::PushID(pass->nextId());
    ImGui::PushFont(font);
    // ImGui sizes button text through the window's font scale, so a size of 24 gives 24 / 32 =
    // 0.75. It is set back to 1 below, or later widgets in this window would inherit it.
    ImGui::SetWindowFontScale(size / GuiPass::kBakedFontSize);
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(style.color.r, style.color.g, style.color.b, style.color.a));
    // Counts the pushed colours so that the pop matches: 1 for the text alone, 4 with a
    // background.
    int colours = 1;
    if (style.background) {
        Color b = *style.background;
        ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(b.r, b.g, b.b, b.a));
        // Hovering moves each channel a tenth of the way to white and pressing darkens it: 0.5
        // becomes 0.55 and 0.35.
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(b.r * 0.9f + 0.1f, b.g * 0.9f + 0.1f, b.b * 0.9f + 0.1f, b.a));
        ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(b.r * 0.7f, b.g * 0.7f, b.b * 0.7f, b.a));
        colours = 4;
    }
    ImGui::SetCursorScreenPos(ToIm(rect.x, rect.y));
    // A string_view need not end in a null character, which ImGui's label needs.
    std::string label(text);
    bool clicked = ImGui::Button(label.c_str(), ToIm(rect.width, rect.height));
    ImGui::PopStyleColor(colours);
    ImGui::SetWindowFontScale(1.0f);
    ImGui::PopFont();
    ImGui::PopID();
    return clicked;
}

}  // namespace lip
