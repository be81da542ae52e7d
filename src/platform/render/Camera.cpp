/*
 * Keeps a list of enabled cameras and converts points between world, viewport and screen space.
 * OnEnable lists a camera's handle, and OnDisable, OnDestroy and the destructor remove it; main()
 * and AllCameras() resolve those handles and skip unusable cameras. Projections take their numbers
 * from CurrentLens(), which replaces unusable values, so the matrix and the point conversions
 * agree. Viewport x and y run from 0 to 1 across the view, while z is depth along the camera's
 * local z axis in world units.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/core/Transform.h"

namespace lip {

LIP_REGISTER_COMPONENT(Camera)

namespace {

// Handles rather than pointers, so a camera freed without its callbacks can never be returned. Never freed:
// cameras may be destroyed during static destruction, after a plain static would be gone.
std::vector<Handle>& Enabled() {
    static auto* list = new std::vector<Handle>();
    return *list;
}

// A handle that is not listed is no error, so disable, destroy and the destructor can each call
// this for the same camera.
void Forget(Handle h) {
    auto& v = Enabled();
    v.erase(std::remove(v.begin(), v.end(), h), v.end());
}

// A camera queued for destruction is already gone as far as the game is concerned.
bool Usable(const Camera* c) {
    return c && !c->IsDestroyPending() && c->isActiveAndEnabled() && c->gameObject() &&
           c->gameObject()->activeInHierarchy();
}

}  // namespace

void Camera::Describe(Fields<Camera>& f) {
    f.About("A camera; the one tagged \"MainCamera\" draws the world.")
        .Field("fieldOfView", &Camera::fieldOfView, "vertical field of view in degrees")
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("orthographic", &Camera::orthographic)
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("depth", &Camera::depth)
        .Field("backgroundColor", &Camera::backgroundColor, "what the frame is cleared to")
        .Field("cullingMask", &Camera::cullingMask);
}

Camera::~Camera() { Forget(GetHandle()); }

void Camera::OnEnable() {
    // Removing first keeps one entry per camera; enabling again moves it to the end of the order
    // main() searches.
    Forget(GetHandle());
    Enabled().push_back(GetHandle());
}
void Camera::OnDisable() { Forget(GetHandle()); }
void Camera::OnDestroy() { Forget(GetHandle()); }

// The first usable tagged camera in enabling order wins; `depth` plays no part. Null when there is
// none.
Camera* Camera::main() {
    for (Handle h : Enabled()) {
        auto* c = static_cast<Camera*>(ObjectRegistry::Resolve(h));
        if (Usable(c) && c->CompareTag("MainCamera")) return c;
    }
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    AllCameras(out);
    return out;
}

// Replaces the contents of `out`, so a caller that keeps the vector can reuse its storage.
void Camera::AllCameras(std::vector<Camera*>& out) {
    out.clear();
    for (Handle h : Enabled()) {
        auto* c = static_cast<Camera*>(ObjectRegistry::Resolve(h));
        if (Usable(c)) out.push_back(c);
    }
}

float Camera::aspect() const {
    if (aspectOverride_) return *aspectOverride_;
    return static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
}

void Camera::SetAspect(float a) {
    // A refused value leaves any earlier override in force.
    if (!std::isfinite(a) || a <= 0) {
        Log::Error("camera: aspect " + std::to_string(a) + " refused");
        return;
    }
    aspectOverride_ = a;
}

void Camera::ResetAspect() { aspectOverride_.reset(); }

int Camera::pixelWidth() const { return Screen::width(); }
int Camera::pixelHeight() const { return Screen::height(); }

Camera::Lens Camera::CurrentLens() const {
    // Repairs are made on this copy; the public fields keep what was set.
    Lens l{orthographic, fieldOfView, nearClipPlane, farClipPlane, orthographicSize, aspect()};
    std::string problem;
    auto fix = [&](float& value, float replacement, const char* name) {
        // Only the first problem is kept for the warning, though each bad value is replaced.
        if (problem.empty()) problem = std::string(name) + " " + std::to_string(value);
        value = replacement;
    };
    if (!l.orthographic) {
        // The negated range test also catches NaN. For example, 200 becomes 179, while NaN or
        // infinity becomes 60.
        if (!(l.fov >= 0.01f && l.fov <= 179.0f))
            fix(l.fov, std::isfinite(l.fov) ? std::clamp(l.fov, 0.01f, 179.0f) : 60.0f, "fieldOfView");
        if (!(l.nearPlane > 0.0f) || !std::isfinite(l.nearPlane)) fix(l.nearPlane, 0.01f, "nearClipPlane");
    } else {
        if (!(l.size > 0.0f) || !std::isfinite(l.size)) fix(l.size, 5.0f, "orthographicSize");
        // An orthographic near plane may be zero or negative, so only non-finite values are
        // replaced.
        if (!std::isfinite(l.nearPlane)) fix(l.nearPlane, 0.0f, "nearClipPlane");
    }
    // Must follow the near plane's repair, since the replacement builds on it: near 0.5 with far
    // 0.1 gives far 1000.5.
    if (!(l.farPlane > l.nearPlane) || !std::isfinite(l.farPlane))
        fix(l.farPlane, l.nearPlane + 1000.0f, "farClipPlane");
    // Projection calls come here repeatedly, so the flag limits the warning to one per camera.
    if (!problem.empty() && !warnedLens_) {
        warnedLens_ = true;
        std::string who = gameObject() ? gameObject()->Path() : std::string("(detached)");
        Log::Warning("camera \"" + who + "\": unusable " + problem + "; projecting with a safe value instead");
    }
    return l;
}

Vector3 Camera::position() const { return transform() ? transform()->position() : Vector3{}; }
Quaternion Camera::rotation() const {
    return transform() ? transform()->rotation().Normalized() : Quaternion::Identity();
}

Matrix4x4 Camera::projectionMatrix() const {
    Lens l = CurrentLens();
    if (!l.orthographic) return Matrix4x4::Perspective(l.fov, l.aspect, l.nearPlane, l.farPlane);
    Matrix4x4 m;
    m.At(0, 0) = 1.0f / (l.size * l.aspect);
    m.At(1, 1) = 1.0f / l.size;
    // Depth maps to -1 at the near plane and 1 at the far one. With near 0 and far 100 the scale
    // is 0.02 and the offset -1.
    m.At(2, 2) = 2.0f / (l.farPlane - l.nearPlane);
    m.At(2, 3) = -(l.farPlane + l.nearPlane) / (l.farPlane - l.nearPlane);
    return m;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    // The inverse of cameraToWorldMatrix(): move the camera to the origin, then undo its rotation.
    // The object's scale is left out of both.
    return Matrix4x4::Rotate(rotation().Inverse()) * Matrix4x4::Translate(-position());
}

Matrix4x4 Camera::cameraToWorldMatrix() const {
    return Matrix4x4::Translate(position()) * Matrix4x4::Rotate(rotation());
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    Lens l = CurrentLens();
    Vector3 v = rotation().Inverse() * (world - position());
    float nx, ny;
    if (l.orthographic) {
        nx = v.x / (l.size * l.aspect);
        ny = v.y / l.size;
    } else {
        // On the camera plane itself there is no projection; a tiny depth keeps the answer finite.
        float w = std::fabs(v.z) < 1e-7f ? std::copysign(1e-7f, v.z) : v.z;
        float f = 1.0f / std::tan(l.fov * MathUtil::Deg2Rad * 0.5f);
        // With a 90 degree view f is 1; at aspect 2, a point at x 2 and depth 4 gives nx 0.25, so
        // viewport x 0.625. Behind the camera w is negative and the result is mirrored, so callers
        // must check the returned z.
        nx = f / l.aspect * v.x / w;
        ny = f * v.y / w;
    }
    return {(nx + 1.0f) * 0.5f, (ny + 1.0f) * 0.5f, v.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
    Lens l = CurrentLens();
    float nx = viewport.x * 2.0f - 1.0f, ny = viewport.y * 2.0f - 1.0f, d = viewport.z;
    Vector3 v;
    if (l.orthographic) {
        v = {nx * l.size * l.aspect, ny * l.size, d};
    } else {
        float t = std::tan(l.fov * MathUtil::Deg2Rad * 0.5f);
        // d * t is half the view's height at depth d. At depth 0 every viewport point lands on the
        // camera's position.
        v = {nx * d * t * l.aspect, ny * d * t, d};
    }
    return position() + rotation() * v;
}

Vector3 Camera::ScreenToViewportPoint(Vector3 screen) const {
    return {screen.x / static_cast<float>(pixelWidth()), screen.y / static_cast<float>(pixelHeight()), screen.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 viewport) const {
    return {viewport.x * static_cast<float>(pixelWidth()), viewport.y * static_cast<float>(pixelHeight()),
            viewport.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

Ray Camera::ViewportPointToRay(Vector3 viewport) const {
    Lens l = CurrentLens();
    // The ray starts on the near plane, whatever viewport.z holds.
    Vector3 onNear = ViewportToWorldPoint({viewport.x, viewport.y, l.nearPlane});
    // Orthographic rays are parallel; perspective ones fan out from the camera's position.
    if (l.orthographic) return Ray(onNear, rotation() * Vector3::Forward());
    return Ray(onNear, onNear - position());
}

Ray Camera::ScreenPointToRay(Vector2 screen) const {
    return ViewportPointToRay(ScreenToViewportPoint({screen.x, screen.y, 0.0f}));
}

}  // namespace lip
