/*
 * Draws two ImGui cards over the game, one for sharing text and one for asking for a rating. Share
 * or LaunchReviewFlow opens a card, OnGui draws it and handles its buttons while it is open, and
 * Close or Answer ends it. The share card also posts window focus events, so the rest of the
 * program sees focus leave and return; the review card posts none. Layout is worked out from the
 * current screen size on each call, so drawing and hit areas come from the same rectangles.
 */
#include "platform/app/DesktopPanels.h"

#include <SDL.h>
#include <imgui.h>

#include <cmath>
#include <numbers>

#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/ui/Gui.h"
#include "platform/ui/GuiPass.h"

namespace lip {

namespace {
// Screen pixels from the top-left to ImGui's units.
ImVec2 ToIm(float x, float y) {
    // With a framebuffer scale of 2, pixel 540 becomes unit 270. A scale of zero counts as 1 to
    // avoid dividing by zero.
    ImVec2 s = ImGui::GetIO().DisplayFramebufferScale;
    return ImVec2(x / (s.x > 0 ? s.x : 1), y / (s.y > 0 ? s.y : 1));
}

// Queues a made-up SDL window event, so the change takes effect when the event loop reads it, not
// during this call. The event is zeroed first, which leaves its window id at 0.
void PostFocus(bool focused) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = focused ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    if (SDL_PushEvent(&e) < 0)
        Log::Warning(std::string("share panel: cannot post the focus change: ") + SDL_GetError());
}

float ScreenW() { return static_cast<float>(Screen::width()); }
float ScreenH() { return static_cast<float>(Screen::height()); }

// A card of the given share of the screen's height, centred.
Rect Centred(float heightShare) {
    // On a 540 x 960 screen a share of 0.34 gives y = 960 * (0.5 - 0.17) = 316.8 and a height of
    // 326.4, with 37.8 pixels free on either side.
    return Rect{ScreenW() * 0.07f, ScreenH() * (0.5f - heightShare / 2), ScreenW() * 0.86f, ScreenH() * heightShare};
}

// The dimmed screen, then the rounded card.
void DrawCard(Rect card) {
    // Goes into the current ImGui window's list, where later shapes cover earlier ones, so call
    // this before drawing the card's contents.
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->AddRectFilled(ToIm(0, 0), ToIm(ScreenW(), ScreenH()), IM_COL32(0, 0, 0, 150));
    draw->AddRectFilled(ToIm(card.x, card.y), ToIm(card.xMax(), card.yMax()), IM_COL32(250, 246, 250, 255),
                        ToIm(ScreenW() * 0.04f, 0).x);
}

GuiStyle TextStyle(float size, bool bold, TextAnchor alignment = TextAnchor::MiddleCenter) {
    GuiStyle s;
    s.fontSize = static_cast<int>(size);
    s.bold = bold;
    s.color = Color{0.2f, 0.12f, 0.22f, 1};
    s.alignment = alignment;
    return s;
}

GuiStyle ButtonStyle(float size, Color fill) {
    GuiStyle s = TextStyle(size, true);
    s.color = Color::White();
    s.background = fill;
    return s;
}

void DrawStar(ImVec2 centre, float radius, ImU32 colour) {
    ImDrawList* draw = ImGui::GetWindowDrawList();
    ImVec2 points[10];
    // Even points lie on the outer radius and odd ones on the inner. The angle starts at -90
    // degrees, which is straight up because y grows downwards, and advances 36 degrees a point.
    for (int i = 0; i < 10; ++i) {
        const float r = i % 2 ? radius * 0.42f : radius;
        const float a = -std::numbers::pi_v<float> / 2 + static_cast<float>(i) * std::numbers::pi_v<float> / 5;
        points[i] = ImVec2(centre.x + r * std::cos(a), centre.y + r * std::sin(a));
    }
    // A star is not convex: fill it as a fan of triangles around its centre, without the anti-aliased fringe
    // that would show the seams between them.
    const ImDrawListFlags flags = draw->Flags;
    draw->Flags &= ~ImDrawListFlags_AntiAliasedFill;
    // The modulo closes the outline: the last triangle joins point 9 to point 0.
    for (int i = 0; i < 10; ++i) draw->AddTriangleFilled(centre, points[i], points[(i + 1) % 10], colour);
    draw->Flags = flags;
}
}  // namespace

// ---- share ----

void DesktopShareSheet::Share(const ShareRequest& request) {
    // Stored before the open check, so a second share updates the visible card and its button
    // reads "Copy" again.
    request_ = request;
    copied_ = false;
    Log::Info("ShareSheet: showing the share panel for \"" + request.subject + "\"");
    if (open_) return;  // already away: a second share only replaces the text
    open_ = true;
    PostFocus(false);
}

void DesktopShareSheet::Copy() {
    if (SDL_SetClipboardText(request_.text.c_str()) == 0) copied_ = true;
    else Log::Warning(std::string("share panel: cannot set the clipboard: ") + SDL_GetError());
}

void DesktopShareSheet::Close() {
    // Keeps the focus events paired: one loss per opening, one gain per closing.
    if (!open_) return;
    open_ = false;
    PostFocus(true);
}

Rect DesktopShareSheet::CardRect() { return Centred(0.34f); }

Rect DesktopShareSheet::CopyRect() {
    Rect card = CardRect();
    // Two buttons and three gaps fill the width: a 464.4 wide card has gaps of about 27.9 and
    // buttons of about 190.4.
    const float pad = card.width * 0.06f, bw = (card.width - 3 * pad) / 2, bh = ScreenH() * 0.06f;
    return Rect{card.x + pad, card.yMax() - bh - pad, bw, bh};
}

Rect DesktopShareSheet::CloseRect() {
    Rect copy = CopyRect();
    // The gap must match the pad in CopyRect, or the right margin no longer equals the left.
    return Rect{copy.xMax() + CardRect().width * 0.06f, copy.y, copy.width, copy.height};
}

void DesktopShareSheet::OnGui() {
    if (!open_ || !GuiPass::Drawing()) return;
    const float w = ScreenW(), h = ScreenH();
    const Rect card = CardRect();
    DrawCard(card);
    const float pad = card.width * 0.06f;
    Gui::Label(Rect{card.x, card.y + pad * 0.5f, card.width, h * 0.06f}, "Share " + request_.subject,
               TextStyle(w * 0.06f, true));
    Gui::Label(Rect{card.x + pad, card.y + h * 0.08f, card.width - 2 * pad, card.height * 0.4f}, request_.text,
               TextStyle(w * 0.04f, false, TextAnchor::UpperLeft));
    // The caption is chosen before the click is handled, so "Copied" appears from the next drawing
    // on.
    if (Gui::Button(CopyRect(), copied_ ? "Copied" : "Copy", ButtonStyle(w * 0.045f, {0.85f, 0.2f, 0.45f, 1})))
        Copy();
    if (Gui::Button(CloseRect(), "Close", ButtonStyle(w * 0.045f, {0.45f, 0.42f, 0.5f, 1}))) Close();
}

// ---- review ----

std::optional<ReviewInfo> DesktopStoreReview::RequestReviewFlow() {
    requests_ += 1;
    return ReviewInfo{"desktop-review-" + std::to_string(requests_)};
}

void DesktopStoreReview::LaunchReviewFlow(const ReviewInfo& info) {
    Log::Info("StoreReview: showing the review panel (" + info.token + ")");
    open_ = true;
}

// Takes 1 to 5 stars, or 0 for "Not now". Four or five open the store page if a handler is set;
// lower answers just close the card. It is marked closed before the handler runs, and an answer
// while closed is ignored.
void DesktopStoreReview::Answer(int stars) {
    if (!open_) return;
    open_ = false;
    if (stars >= 4) {
        if (auto& open = openStorePage()) open();
    }
}

Rect DesktopStoreReview::CardRect() { return Centred(0.3f); }

Rect DesktopStoreReview::StarRect(int stars) {
    Rect card = CardRect();
    // Five square cells fill the width between the pads; star 1 starts at the left pad and star 5
    // ends at the right one.
    const float pad = card.width * 0.06f, size = (card.width - 2 * pad) / 5;
    return Rect{card.x + pad + size * static_cast<float>(stars - 1), card.y + ScreenH() * 0.12f, size, size};
}

Rect DesktopStoreReview::NotNowRect() {
    Rect card = CardRect();
    const float bw = card.width * 0.4f, bh = ScreenH() * 0.055f;
    return Rect{card.x + (card.width - bw) / 2, card.yMax() - bh - card.width * 0.036f, bw, bh};
}

void DesktopStoreReview::OnGui() {
    if (!open_ || !GuiPass::Drawing()) return;
    const float w = ScreenW(), h = ScreenH();
    const Rect card = CardRect();
    DrawCard(card);
    const float pad = card.width * 0.06f;
    Gui::Label(Rect{card.x, card.y + pad * 0.5f, card.width, h * 0.06f}, "Enjoying the game?",
               TextStyle(w * 0.065f, true));
    Gui::Label(Rect{card.x, card.y + h * 0.07f, card.width, h * 0.04f}, "Tap a star to rate it",
               TextStyle(w * 0.04f, false));
    GuiStyle clear = TextStyle(w * 0.04f, false);
    clear.background = Color{1, 1, 1, 0};
    // -1 means nothing was pressed, since 0 is "Not now". The answer is applied after the loop so
    // the whole card is still drawn this time.
    int answer = -1;
    for (int stars = 1; stars <= 5; ++stars) {
        Rect r = StarRect(stars);
        // ImGui hides a label from ## on but still uses it for the widget's id, so each star needs
        // its own number. The star is painted afterwards to lie on top of its transparent button.
        if (Gui::Button(r, "##star" + std::to_string(stars), clear)) answer = stars;
        DrawStar(ToIm(r.x + r.width / 2, r.y + r.height / 2), ToIm(r.width * 0.42f, 0).x, IM_COL32(245, 190, 40, 255));
    }
    if (Gui::Button(NotNowRect(), "Not now", ButtonStyle(w * 0.04f, {0.45f, 0.42f, 0.5f, 1}))) answer = 0;
    if (answer >= 0) Answer(answer);
}

}  // namespace lip
