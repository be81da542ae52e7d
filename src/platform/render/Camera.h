#pragma once
// A view into the world. It looks along its transform's forward axis (+Z local); world and view space are both
// left-handed with Y up, so view space is simply the camera's local space without scale.
//
// Screen points are pixels from the bottom-left corner of the screen; their z is the distance in front of the
// camera along its forward axis, in world units. Viewport points are the same with x and y from 0 to 1.
#include <optional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Math.h"

namespace lip {

class Camera final : public Component {
    LIP_COMPONENT(Camera, Component)
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;  // half the view's height in world units
    float depth = 0.0f;             // drawing order: higher draws later
    Color backgroundColor{0.19f, 0.30f, 0.47f, 0.0f};
    int cullingMask = -1;  // layers drawn, one bit per layer

    static void Describe(Fields<Camera>& f);

    ~Camera() override;

    // The first enabled camera, in the order they were enabled, whose object is active and tagged "MainCamera";
    // null when there is none.
    static Camera* main();
    // Every enabled camera on an active object, in the order they were enabled.
    static std::vector<Camera*> allCameras();
    // The same into a list the caller keeps, so a frame allocates nothing.
    static void AllCameras(std::vector<Camera*>& out);

    // Width over height of the screen, unless set.
    float aspect() const;
    void SetAspect(float aspect);  // non-finite or non-positive values are refused
    void ResetAspect();
    int pixelWidth() const;
    int pixelHeight() const;

    // View space to clip space. Perspective maps view z in [near, far] to clip z in [-1, 1] after the divide;
    // orthographic maps it linearly to the same range.
    Matrix4x4 projectionMatrix() const;
    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 cameraToWorldMatrix() const;

    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;      // screen.z: distance in front of the camera
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;  // viewport.z: distance in front of the camera
    Vector3 ScreenToViewportPoint(Vector3 screen) const;
    Vector3 ViewportToScreenPoint(Vector3 viewport) const;
    // Starts on the near plane and runs through the pixel: away from the camera position for perspective,
    // along forward for orthographic. A Vector3's z is ignored.
    Ray ScreenPointToRay(Vector2 screen) const;
    Ray ScreenPointToRay(Vector3 screen) const { return ScreenPointToRay(screen.xy()); }
    Ray ViewportPointToRay(Vector3 viewport) const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct Lens {
        bool orthographic;
        float fov, nearPlane, farPlane, size, aspect;
    };
    // The settings made usable: a bad value (zero field of view, far before near, ...) is replaced, with one
    // warning per camera, rather than turning every point into NaN.
    Lens CurrentLens() const;
    Vector3 position() const;
    Quaternion rotation() const;

    std::optional<float> aspectOverride_;
    mutable bool warnedLens_ = false;
};

}  // namespace lip
