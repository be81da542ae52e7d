// The out-motion of closed pages (ExitMotion): a closed tree is already inactive for the pointer and the game, so
// what leaves the screen is a picture of it, taken from the same drawing code as the live UI.
#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/motion/Ease.h"
#include "platform/render/GlRenderer.h"
#include "platform/ui/ExitMotion.h"
#include "platform/ui/RectTransform.h"

namespace lip {

namespace {

ExitMotion* ResolveMotion(Handle h) {
    Object* o = ObjectRegistry::Resolve(h);
    return o ? static_cast<ExitMotion*>(o) : nullptr;
}

}  // namespace

void GlRenderer::NoteExitMotion(const Component& motion) { exitSeen_.push_back({motion.GetHandle(), uiCanvas_}); }

void GlRenderer::TakeUiExits() {
    Engine* e = Engine::Current();
    uiNow_ = e ? e->clock().unscaledTime() : 0;
    // A picture goes when its time is up, when its tree is shown again (a reopened page draws itself) or is gone.
    std::erase_if(exits_, [&](const UiExit& x) {
        ExitMotion* m = ResolveMotion(x.motion);
        return !m || m->gameObject()->activeInHierarchy() || uiNow_ - x.start >= x.time;
    });
    for (UiExit& x : exits_) x.drawn = false;
    const size_t before = exits_.size();
    for (const UiExitSeen& seen : exitSeen_) {
        ExitMotion* m = ResolveMotion(seen.motion);
        if (!m || !m->enabled() || m->gameObject()->activeInHierarchy() || m->exitTime() <= 0) continue;
        // A tree that closed with an enclosing one that leaves in motion is part of that one's picture.
        bool inside = false;
        for (size_t i = before; i < exits_.size() && !inside; ++i)
            if (ExitMotion* outer = ResolveMotion(exits_[i].motion))
                inside = m->transform()->IsChildOf(outer->transform());
        if (!inside) CaptureUiExit(*m, seen.canvas, uiNow_);
    }
    exitSeen_.clear();
}

void GlRenderer::CaptureUiExit(ExitMotion& motion, Handle canvas, double now) {
    FlushUi(uiTexture_);
    UiExit x;
    x.motion = motion.GetHandle();
    x.canvas = canvas;
    x.start = now;
    x.time = motion.exitTime();
    x.scale = motion.exitScale();
    exitCapture_ = &x;
    exitRoot_ = motion.transform();
    DrawUiTree(exitRoot_);
    FlushUi(uiTexture_);
    exitCapture_ = nullptr;
    exitRoot_ = nullptr;
    if (x.pieces.empty()) return;
    if (auto* rt = motion.GetComponent<RectTransform>()) {
        x.centre = rt->ScreenRect().center();
    } else {
        Vector2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
        for (const UiExitPiece& p : x.pieces)
            for (const UiVertex& v : p.verts) {
                lo = {std::min(lo.x, v.x), std::min(lo.y, v.y)};
                hi = {std::max(hi.x, v.x), std::max(hi.y, v.y)};
            }
        x.centre = {(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f};
    }
    exits_.push_back(std::move(x));
}

void GlRenderer::CaptureUiBatch(const Texture2D* texture) {
    if (ui_.empty()) return;
    UiExitPiece p;
    p.texture = texture;
    if (auto it = textures_.find(texture); it != textures_.end()) p.keep = it->second.owner.lock();
    p.verts = ui_;
    exitCapture_->pieces.push_back(std::move(p));
    ui_.clear();
}

void GlRenderer::DrawUiExits(Handle canvas) {
    for (UiExit& x : exits_) {
        if (x.drawn || (!canvas.IsNull() && !(x.canvas == canvas))) continue;
        x.drawn = true;
        const float t = std::clamp(static_cast<float>((uiNow_ - x.start) / x.time), 0.0f, 1.0f);
        const float k = Ease::Evaluate(EaseType::easeInQuad, t);
        const float s = 1.0f + (x.scale - 1.0f) * k, fade = 1.0f - k;
        FlushUi(uiTexture_);
        for (const UiExitPiece& p : x.pieces) {
            for (UiVertex v : p.verts) {
                v.x = x.centre.x + (v.x - x.centre.x) * s;
                v.y = x.centre.y + (v.y - x.centre.y) * s;
                v.a *= fade;
                ui_.push_back(v);
            }
            FlushDynamic(ui_, p.texture, uiProj_);
            ui_.clear();
        }
    }
}

}  // namespace lip
