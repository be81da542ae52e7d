// The UI canvases: each root canvas's tree drawn in order, images and texts batched by texture, on top of the world.
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "platform/assets/Sprite.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/GlRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ExitMotion.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiEventSystem.h"

namespace lip {

namespace {
// Buttons darken while held.
constexpr float kPressedShade = 0.78f;

// Maps pixels, with the origin at the bottom left, to clip space: at w = 800, x = 0 gives -1 and x
// = 600 gives 600 * 2 / 800 - 1 = 0.5.
Matrix4x4 Ortho(float w, float h) {
    Matrix4x4 m;
    m.At(0, 0) = 2.0f / w;
    m.At(1, 1) = 2.0f / h;
    m.At(2, 2) = -1.0f;
    m.At(0, 3) = -1.0f;
    m.At(1, 3) = -1.0f;
    return m;
}

// Alignment counts row * 3 + column, so the remainder is the column: 5 gives 2, hence 1.0, the
// right edge.
float AlignX(int a) { return static_cast<float>(a % 3) * 0.5f; }

}  // namespace

void GlRenderer::DrawUi() {
    glViewport(0, 0, width_, height_);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    uiProj_ = Ortho(static_cast<float>(width_), static_cast<float>(height_));
    // Must run before the trees are walked: it uses up the motions noted during the previous
    // frame's walk, and the walk below notes them anew.
    TakeUiExits();
    if (Engine* e = Engine::Current())
        for (Canvas* c : Canvas::RootsInDrawOrder(e->world())) {
            c->SyncToScreen();
            // NoteExitMotion stores this handle with each motion, which ties a later picture to
            // the canvas it closed on.
            uiCanvas_ = c->GetHandle();
            DrawUiTree(c->transform());
            // Drawn straight after their own canvas, so canvases later in the order still cover
            // the pictures.
            if (!exits_.empty()) DrawUiExits(uiCanvas_);
        }
    // The null handle matches every picture not yet marked drawn, such as one whose canvas was not
    // among the roots above.
    if (!exits_.empty()) DrawUiExits({});
    // Batches are otherwise sent only when the texture changes or a picture starts, so the last
    // one needs its own flush.
    FlushUi(uiTexture_);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

// Ends the current batch. The texture passed must be the one the queued vertices were built for,
// so callers flush before they change uiTexture_. During a capture the batch becomes a piece of
// the picture instead of being drawn.
void GlRenderer::FlushUi(const Texture2D* texture) {
    if (exitCapture_) {
        CaptureUiBatch(texture);
        return;
    }
    FlushDynamic(ui_, texture, uiProj_);
    ui_.clear();
}

void GlRenderer::UiQuad(Rect s, Rect uv, Color c) {
    const UiVertex v[4] = {{s.xMin(), s.yMin(), 0, uv.xMin(), uv.yMin(), c.r, c.g, c.b, c.a},
                           {s.xMax(), s.yMin(), 0, uv.xMax(), uv.yMin(), c.r, c.g, c.b, c.a},
                           {s.xMax(), s.yMax(), 0, uv.xMax(), uv.yMax(), c.r, c.g, c.b, c.a},
                           {s.xMin(), s.yMax(), 0, uv.xMin(), uv.yMax(), c.r, c.g, c.b, c.a}};
    const size_t n = ui_.size();
    ui_.resize(n + 6);
    // Taken after the resize, which may move the storage.
    UiVertex* o = ui_.data() + n;
    for (int i : {0, 1, 2, 0, 2, 3}) *o++ = v[i];
}

void GlRenderer::UiText(uint64_t id, const std::string& text, float size, Rect box, int alignment, Color color) {
    if (!font_.loaded() || text.empty()) return;
    // Glyphs already queued on the atlas share its batch; anything queued on another texture has
    // to go out first.
    if (uiTexture_ != font_.atlas().get()) {
        FlushUi(uiTexture_);
        uiTexture_ = font_.atlas().get();
    }
    UiTextRun& run = uiTextRuns_[id];
    // Laying the glyphs out again is most of a text's cost, and most texts show the same thing from frame to frame.
    const bool same = run.lastUsed > 0 && run.text == text && run.size == size && run.alignment == alignment &&
                      run.color == color && run.box == box;
    run.lastUsed = frame_;
    if (!same) {
        run.text = text;
        run.size = size;
        run.box = box;
        run.alignment = alignment;
        run.color = color;
        // UiQuad appends only to ui_, so the run's vector stands in for it during layout while the
        // pending batch waits in run.verts. The second swap puts both back.
        std::swap(ui_, run.verts);
        ui_.clear();
        int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
        float blockH = font_.LineHeight(size) * static_cast<float>(lines);
        int row = alignment / 3;  // 0 upper, 1 middle, 2 lower
        // With y upwards, a box from 0 to 100 and two lines of 20 (blockH 40), top is 100 for
        // upper, 70 for middle and 40 for lower.
        float top = row == 0 ? box.yMax() : row == 1 ? box.center().y + blockH * 0.5f : box.yMin() + blockH;
        for (const auto& q : font_.Layout(text, size, {box.xMin(), top - font_.Ascent(size)}, box.width, AlignX(alignment)))
            UiQuad(q.screen, q.uv, color);
        std::swap(ui_, run.verts);
    }
    // Copied rather than moved, so the run can serve the next frame. Its vertices are screen
    // positions, which is why a moved box forces a new layout.
    ui_.insert(ui_.end(), run.verts.begin(), run.verts.end());
}

void GlRenderer::DrawUiTree(Transform* t) {
    GameObject* go = t->gameObject();
    // In a capture the root is already closed, so nothing below it is active in the hierarchy.
    // Only each descendant's own flag counts then, and children hidden before the close stay out
    // of the picture.
    if (exitRoot_ ? t != exitRoot_ && !go->activeSelf() : !go->activeInHierarchy()) return;
    for (const auto& component : go->components()) {
        // Not done in a capture, because that runs inside TakeUiExits's loop over exitSeen_, and
        // appending there would invalidate the loop.
        if (!exitCapture_ && component->Type().IsA(ExitMotion::StaticType())) NoteExitMotion(*component);
        if (!component->enabled() || !component->Type().IsA(Graphic::StaticType())) continue;
        auto* g = static_cast<Graphic*>(component.get());
        RectTransform* rt = g->rectTransform();
        if (!rt) continue;
        Rect r = rt->ScreenRect();
        Color color = g->color;
        if (auto* ui = UiEventSystem::Current()) {
            Button* b = ui->pressedButton();
            // Only graphics on the button's own object darken; those on its children keep their
            // colour.
            if (b && b->gameObject() == go && b->interactable)
                color = Color(color.r * kPressedShade, color.g * kPressedShade, color.b * kPressedShade, color.a);
        }
        if (auto* img = dynamic_cast<Image*>(g)) {
            const Texture2D* tex = img->sprite && img->sprite->texture ? img->sprite->texture.get() : white_.get();
            if (tex != uiTexture_) {
                FlushUi(uiTexture_);
                uiTexture_ = tex;
                if (img->sprite && img->sprite->texture) {
                    // Registers the sprite's texture so the batch can bind it by pointer.
                    BindTexture(std::shared_ptr<const Texture2D>(img->sprite->texture));
                }
            }
            Rect uv = img->sprite && img->sprite->texture ? img->sprite->uvRect() : Rect(0, 0, 1, 1);
            float f = img->fillAmount();
            if (img->type == ImageType::Sliced) {
                // The border in pixels follows the rectangle's own scale (canvas, fitted page, page motion).
                const Rect local = rt->rect();
                // A rectangle 200 wide shown 300 wide gives 1.5, so a border of 10 becomes 15
                // pixels.
                const float toScreen = local.width > 0 ? r.width / local.width : 1.0f;
                // Capped at half of each side so opposite borders never overlap.
                const float b = std::min({img->sliceBorder * toScreen, r.width * 0.5f, r.height * 0.5f});
                const float xs[4] = {r.x, r.x + b, r.xMax() - b, r.xMax()};
                const float ys[4] = {r.y, r.y + b, r.yMax() - b, r.yMax()};
                // Both inner cuts sit at the middle of the sprite: corners show a quarter of it
                // each, and the pieces between stretch its centre line.
                const float us[4] = {uv.x, uv.x + uv.width * 0.5f, uv.x + uv.width * 0.5f, uv.xMax()};
                const float vs[4] = {uv.y, uv.y + uv.height * 0.5f, uv.y + uv.height * 0.5f, uv.yMax()};
                for (int row = 0; row < 3; ++row)
                    for (int col = 0; col < 3; ++col) {
                        const Rect piece(xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]);
                        // A capped border leaves the middle row or column empty.
                        if (piece.width <= 0 || piece.height <= 0) continue;
                        UiQuad(piece, Rect(us[col], vs[row], us[col + 1] - us[col], vs[row + 1] - vs[row]), color);
                    }
            } else if (img->type == ImageType::Simple || f >= 1.0f) {
                UiQuad(r, uv, color);
            } else if (img->fillMethod == FillMethod::Radial360) {
                // A fan of thin slices, each kept when its middle lies in the filled sweep.
                constexpr int kSlices = 96;
                Vector2 c = r.center();
                // Angle 0 points up and grows clockwise. Scaling the larger component to 0.5 lands
                // on the rectangle's outline: 45 degrees gives (0.5, 0.5), a corner. Slices span
                // 3.75 degrees, so every corner falls on a slice boundary and none is cut off.
                auto edge = [&](float a) {
                    Vector2 d{std::sin(a), std::cos(a)};
                    float s = 1.0f / std::max(std::abs(d.x), std::abs(d.y));
                    return Vector2{d.x * s * 0.5f, d.y * s * 0.5f};  // normalised offset from the centre
                };
                for (int i = 0; i < kSlices; ++i) {
                    float a0 = 6.2831853f * static_cast<float>(i) / kSlices, a1 = 6.2831853f * static_cast<float>(i + 1) / kSlices;
                    // Halfway from the centre to the outline, then shifted by 0.5 into the 0 to 1
                    // range for the test.
                    Vector2 mid = edge((a0 + a1) * 0.5f) * 0.5f;
                    if (!img->IsFilledAt({0.5f + mid.x, 0.5f + mid.y})) continue;
                    Vector2 e0 = edge(a0), e1 = edge(a1);
                    // The same offset places the position and the uv, so the sprite is uncovered,
                    // not squeezed.
                    auto vert = [&](Vector2 n) {
                        return UiVertex{c.x + n.x * r.width, c.y + n.y * r.height, 0, uv.x + (0.5f + n.x) * uv.width,
                                        uv.y + (0.5f + n.y) * uv.height, color.r, color.g, color.b, color.a};
                    };
                    ui_.push_back(vert({0, 0}));
                    ui_.push_back(vert(e0));
                    ui_.push_back(vert(e1));
                }
            } else {
                bool horizontal = img->fillMethod == FillMethod::Horizontal;
                Rect s = r, u = uv;
                // Rectangle and uv shrink together, which crops the sprite: 0.25 of a 200 wide
                // image shows 50 pixels of its left quarter, or of its right quarter with
                // fillOrigin 1.
                if (horizontal) {
                    s.width *= f;
                    u.width *= f;
                    if (img->fillOrigin == 1) {
                        s.x = r.xMax() - s.width;
                        u.x = uv.xMax() - u.width;
                    }
                } else {
                    s.height *= f;
                    u.height *= f;
                    if (img->fillOrigin == 1) {
                        s.y = r.yMax() - s.height;
                        u.y = uv.yMax() - u.height;
                    }
                }
                if (f > 0) UiQuad(s, u, color);
            }
        } else if (auto* text = dynamic_cast<Text*>(g)) {
            Canvas* canvas = rt->canvas();
            float scale = canvas ? canvas->scaleFactor() : 1.0f;
            // The font size is in canvas units: 24 at a scale of 1.5 is laid out at 36 pixels.
            UiText(text->GetInstanceID(), text->text, static_cast<float>(text->fontSize) * scale, r,
                   static_cast<int>(text->alignment), color);
        }
    }
    // Children come after the object's own graphics and so cover them.
    for (Transform* child : t->children()) DrawUiTree(child);
}

}  // namespace lip
