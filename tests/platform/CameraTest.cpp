/*
 * Checks the mapping between world, viewport and screen points, the rays through pixels, the
 * projection matrices and the choice of the main camera. The fixture builds a bare world without
 * an engine, adds cameras to it and compares most results within a tolerance. Screen points carry
 * the pixel in x and y and the distance along the view direction in z, so a point can go to the
 * screen and back. The screen size is shared static state, so it is reset before and after each
 * test.
 */
#include "platform/render/Camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/GameClock.h"
#include "platform/core/GameObject.h"
#include "platform/core/InvokeScheduler.h"
#include "platform/core/Log.h"
#include "platform/core/Routine.h"
#include "platform/core/Screen.h"
#include "platform/core/World.h"

namespace lip {
namespace {

constexpr float kCx = 270, kCy = 480;  // centre of the 540 x 960 default screen

// The tolerance is absolute and applies to each axis alone, so a failure shows which axis is off.
void ExpectNear(Vector3 a, Vector3 b, float tol, const char* what = "") {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override { Screen::Reset(); }
    void TearDown() override { Screen::Reset(); }

    Camera* MakeCamera(const char* name = "Cam", const char* tag = "MainCamera") {
        GameObject* go = world.CreateObject(name);
        go->tag = tag;
        return go->AddComponent<Camera>();
    }

    // The world is built from both schedulers and they from the clock, so the members must stay in
    // this order; they are destroyed in reverse.
    GameClock clock;
    RoutineScheduler routines{clock};
    InvokeScheduler invokes{clock};
    World world{routines, invokes};
};

TEST_F(CameraTest, ForwardCameraProjectsAheadToTheCentre) {
    Camera* cam = MakeCamera();
    ExpectNear(cam->WorldToScreenPoint({0, 0, 10}), {kCx, kCy, 10}, 1e-3f);
    Vector3 right = cam->WorldToScreenPoint({1, 0, 10});
    Vector3 up = cam->WorldToScreenPoint({0, 1, 10});
    EXPECT_GT(right.x, kCx);
    EXPECT_NEAR(right.y, kCy, 1e-3f);
    EXPECT_GT(up.y, kCy);
    EXPECT_NEAR(up.x, kCx, 1e-3f);
    EXPECT_LT(cam->WorldToScreenPoint({0, 0, -5}).z, 0.0f) << "behind the camera";
    EXPECT_NEAR(cam->aspect(), 540.0f / 960.0f, 1e-6f);
}

TEST_F(CameraTest, FrustumEdgesLandOnTheScreenEdges) {
    Camera* cam = MakeCamera();
    const float d = 7.0f;
    // Half of 60 degrees is 30, so at distance 7 the half height is 7 * 0.577 = 4.04 and, at an
    // aspect of 0.5625, the half width is 2.27.
    const float halfH = d * std::tan(30.0f * MathUtil::Deg2Rad);  // fieldOfView 60 is vertical
    const float halfW = halfH * cam->aspect();
    ExpectNear(cam->WorldToScreenPoint({0, halfH, d}), {kCx, 960, d}, 1e-2f, "top");
    ExpectNear(cam->WorldToScreenPoint({-halfW, -halfH, d}), {0, 0, d}, 1e-2f, "bottom-left");
    ExpectNear(cam->WorldToViewportPoint({halfW, 0, d}), {1, 0.5f, d}, 1e-5f, "right, viewport");
}

TEST_F(CameraTest, RayThroughTheCentreRunsForwardFromTheNearPlane) {
    Camera* cam = MakeCamera();
    Ray r = cam->ScreenPointToRay(Vector2{kCx, kCy});
    // The ray starts on the near plane, not at the camera's position.
    ExpectNear(r.origin, {0, 0, cam->nearClipPlane}, 1e-5f);
    ExpectNear(r.direction, {0, 0, 1}, 1e-5f);

    // Any pixel's ray passes through what projects onto that pixel.
    Ray corner = cam->ScreenPointToRay(Vector3{10, 900, 123});
    // The z of 123 given with the pixel has no bearing: a point 50 along the ray must still
    // project onto pixel (10, 900).
    Vector3 far = corner.GetPoint(50);
    Vector3 back = cam->WorldToScreenPoint(far);
    EXPECT_NEAR(back.x, 10, 1e-2f);
    EXPECT_NEAR(back.y, 900, 1e-2f);
    ExpectNear((corner.origin - cam->transform()->position()).Normalized(), corner.direction, 1e-5f,
               "perspective rays run away from the camera's eye");
}

// Screen to world and back must agree at every depth and pixel, for plain and turned cameras.
TEST_F(CameraTest, ScreenAndWorldRoundTrip) {
    struct Pose {
        Vector3 position, euler;
    };
    // An unturned camera at the origin, a quarter turn, and a pose turned about all three axes,
    // where mistakes in combining the rotations would show.
    const Pose poses[] = {{{0, 0, 0}, {0, 0, 0}}, {{1, 2, 3}, {0, 90, 0}}, {{-4, 10, -20}, {35, -120, 15}}};
    const Vector2 pixels[] = {{0, 0}, {540, 960}, {100, 700}, {kCx, kCy}, {539, 1}};
    const float depths[] = {0.3f, 0.5f, 3, 10, 250};
    for (const Pose& pose : poses) {
        Camera* cam = MakeCamera();
        cam->transform()->SetPosition(pose.position);
        cam->transform()->SetEulerAngles(pose.euler);
        for (Vector2 px : pixels)
            for (float d : depths) {
                Vector3 world = cam->ScreenToWorldPoint({px.x, px.y, d});
                Vector3 screen = cam->WorldToScreenPoint(world);
                // Rounding error grows with the coordinates, so the tolerance does too: 0.002
                // pixel up to depth 1, 0.5 pixel at depth 250.
                float tol = 2e-3f * std::max(1.0f, d);
                EXPECT_NEAR(screen.x, px.x, tol) << pose.euler.y << " depth " << d;
                EXPECT_NEAR(screen.y, px.y, tol) << pose.euler.y << " depth " << d;
                EXPECT_NEAR(screen.z, d, 1e-3f * d);
                Vector3 vp = cam->WorldToViewportPoint(cam->ViewportToWorldPoint({0.25f, 0.75f, d}));
                ExpectNear(vp, {0.25f, 0.75f, d}, 1e-3f * std::max(1.0f, d));
            }
    }
}

TEST_F(CameraTest, TurnedCameraLooksAlongItsForward) {
    Camera* cam = MakeCamera();
    Transform* t = cam->transform();
    t->SetPosition({5, 1, -2});
    t->SetEulerAngles({20, 90, 0});  // pitched down, looking toward +X
    Vector3 ahead = t->position() + t->forward() * 8.0f;
    ExpectNear(cam->WorldToScreenPoint(ahead), {kCx, kCy, 8}, 1e-2f);
    EXPECT_GT(cam->WorldToScreenPoint(ahead + t->right()).x, kCx);
    EXPECT_GT(cam->WorldToScreenPoint(ahead + t->up()).y, kCy);
    EXPECT_LT(t->forward().y, 0.0f) << "positive pitch looks down";

    Ray r = cam->ScreenPointToRay(Vector2{kCx, kCy});
    ExpectNear(r.direction, t->forward(), 1e-5f);
    ExpectNear(r.origin, t->position() + t->forward() * cam->nearClipPlane, 1e-4f);

    // The camera's matrices agree with the point mapping.
    Vector3 p = ahead + t->right() * 1.5f - t->up() * 0.7f;
    // View space has z growing ahead of the camera, which is why view.z can be compared directly
    // with the viewport depth below.
    Vector3 view = cam->worldToCameraMatrix().MultiplyPoint3x4(p);
    ExpectNear(cam->cameraToWorldMatrix().MultiplyPoint3x4(view), p, 1e-4f);
    Vector4 clip = cam->projectionMatrix() * Vector4{view.x, view.y, view.z, 1};
    Vector3 vp = cam->WorldToViewportPoint(p);
    // After the division by w, clip coordinates run from -1 to 1 while the viewport runs from 0 to
    // 1, so 0.5 becomes 0 and 1 stays 1.
    EXPECT_NEAR(clip.x / clip.w, vp.x * 2 - 1, 1e-4f);
    EXPECT_NEAR(clip.y / clip.w, vp.y * 2 - 1, 1e-4f);
    EXPECT_NEAR(view.z, vp.z, 1e-4f);
}

TEST_F(CameraTest, ProjectionMapsNearAndFarToTheClipRange) {
    Camera* cam = MakeCamera();
    for (bool ortho : {false, true}) {
        cam->orthographic = ortho;
        Matrix4x4 p = cam->projectionMatrix();
        Vector4 n = p * Vector4{0, 0, cam->nearClipPlane, 1};
        Vector4 f = p * Vector4{0, 0, cam->farClipPlane, 1};
        EXPECT_NEAR(n.z / n.w, -1.0f, 1e-4f) << ortho;
        EXPECT_NEAR(f.z / f.w, 1.0f, 1e-4f) << ortho;
    }
}

TEST_F(CameraTest, OrthographicRaysAreParallel) {
    Camera* cam = MakeCamera();
    cam->orthographic = true;
    cam->orthographicSize = 5;
    // orthographicSize is half the view height: y = 5 meets the top edge at depth 30 and at depth
    // 3 alike.
    ExpectNear(cam->WorldToScreenPoint({0, 5, 30}), {kCx, 960, 30}, 1e-3f);
    ExpectNear(cam->WorldToScreenPoint({0, 5, 3}), {kCx, 960, 3}, 1e-3f, "no perspective shrink");
    Ray a = cam->ScreenPointToRay(Vector2{0, 0});
    Ray b = cam->ScreenPointToRay(Vector2{540, 960});
    ExpectNear(a.direction, {0, 0, 1}, 1e-6f);
    ExpectNear(b.direction, {0, 0, 1}, 1e-6f);
    // The bottom-left ray starts at x = -5 * 0.5625 = -2.8125; in this projection the pixel moves
    // the origin and not the direction.
    ExpectNear(a.origin, {-5 * cam->aspect(), -5, cam->nearClipPlane}, 1e-4f);
    Vector3 w = cam->ScreenToWorldPoint({100, 200, 12});
    ExpectNear(cam->WorldToScreenPoint(w), {100, 200, 12}, 1e-2f);
}

TEST_F(CameraTest, AspectFollowsTheScreenUnlessSet) {
    Camera* cam = MakeCamera();
    Screen::SetSize(1280, 720);
    EXPECT_NEAR(cam->aspect(), 1280.0f / 720.0f, 1e-6f);
    ExpectNear(cam->WorldToScreenPoint({0, 0, 4}), {640, 360, 4}, 1e-3f);
    cam->SetAspect(2.0f);
    EXPECT_EQ(cam->aspect(), 2.0f);
    LogCapture log;
    // Zero and NaN are each refused with one error, and the 2.0 set before stays in force until
    // ResetAspect.
    cam->SetAspect(0.0f);
    cam->SetAspect(std::nanf(""));
    EXPECT_EQ(log.Count(LogLevel::Error, "aspect"), 2);
    EXPECT_EQ(cam->aspect(), 2.0f);
    cam->ResetAspect();
    EXPECT_NEAR(cam->aspect(), 1280.0f / 720.0f, 1e-6f);
}

TEST_F(CameraTest, UnusableSettingsStillGiveFinitePointsAndOneWarning) {
    Camera* cam = MakeCamera();
    cam->fieldOfView = 0;
    cam->nearClipPlane = -1;
    cam->farClipPlane = -5;
    LogCapture log;
    for (int i = 0; i < 3; ++i) {
        Vector3 s = cam->WorldToScreenPoint({1, 2, 3});
        Ray r = cam->ScreenPointToRay(Vector2{5, 5});
        Matrix4x4 p = cam->projectionMatrix();
        EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.z));
        EXPECT_TRUE(std::isfinite(r.origin.z) && std::isfinite(r.direction.z));
        for (auto& col : p.m)
            for (float v : col) EXPECT_TRUE(std::isfinite(v));
    }
    // Nine calls used the bad settings, yet the log holds one warning, so a badly set camera does
    // not flood it frame after frame.
    EXPECT_EQ(log.Count(LogLevel::Warning, "camera \"Cam\""), 1);
    // At z = 0 the depth is zero, so a plain perspective division would give infinity.
    Vector3 onPlane = cam->WorldToScreenPoint({1, 0, 0});
    EXPECT_TRUE(std::isfinite(onPlane.x)) << "a point level with the camera";
}

TEST_F(CameraTest, MainIsTheFirstEnabledCameraTaggedMainCamera) {
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* ui = MakeCamera("UI", "Untagged");
    EXPECT_EQ(Camera::main(), nullptr) << "the tag decides";
    Camera* a = MakeCamera("A");
    Camera* b = MakeCamera("B");
    EXPECT_EQ(Camera::main(), a);
    // The list keeps the order of enabling and ignores the tag; main takes the first entry with
    // the right tag.
    EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{ui, a, b}));

    a->SetEnabled(false);
    EXPECT_EQ(Camera::main(), b);
    a->SetEnabled(true);
    EXPECT_EQ(Camera::main(), b) << "re-enabled cameras go to the back";

    b->gameObject()->SetActive(false);
    EXPECT_EQ(Camera::main(), a);
    b->gameObject()->SetActive(true);

    a->gameObject()->tag = "Untagged";
    EXPECT_EQ(Camera::main(), b) << "the tag is read at lookup";
    // Tagged again, so that its absence after the next step is due to the destruction and not to
    // the tag.
    a->gameObject()->tag = "MainCamera";

    world.Destroy(a->gameObject());
    EXPECT_EQ(Camera::main(), b) << "pending destruction takes it out at once";
    world.FlushDestroyQueue();
    EXPECT_EQ(Camera::main(), b);
    // Given the component this time, not its object; the camera must leave the list all the same.
    world.Destroy(b);
    world.FlushDestroyQueue();
    EXPECT_EQ(Camera::main(), nullptr);
    EXPECT_EQ(Camera::allCameras(), std::vector<Camera*>{ui});
}

TEST_F(CameraTest, CameraOnAnInactiveObjectIsNeverMain) {
    GameObject* go = world.CreateObject("Hidden");
    go->tag = "MainCamera";
    go->SetActive(false);
    // Added while the object is inactive, so the camera may become main only on activation.
    Camera* cam = go->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), nullptr);
    go->SetActive(true);
    EXPECT_EQ(Camera::main(), cam);
}

TEST_F(CameraTest, FieldsAreDescribedForScenes) {
    const ComponentType* type = TypeRegistry::Find("Camera");
    ASSERT_NE(type, nullptr);
    Camera* cam = MakeCamera();
    LoadContext ctx;
    struct Case {
        const char* field;
        Json value;
    };
    // The values take the forms a scene file can hold: whole and fractional numbers, a flag and a
    // hex colour string.
    const Case cases[] = {{"fieldOfView", 45},        {"nearClipPlane", 0.1},    {"farClipPlane", 300},
                          {"orthographic", true},     {"orthographicSize", 8},   {"depth", -1},
                          {"backgroundColor", "#102030"}, {"cullingMask", 5}};
    for (const Case& c : cases) {
        const FieldEntry* f = type->FindField(c.field);
        ASSERT_NE(f, nullptr) << c.field;
        EXPECT_TRUE(f->Load(cam, c.value, ctx)) << c.field;
    }
    EXPECT_EQ(cam->fieldOfView, 45);
    EXPECT_FLOAT_EQ(cam->nearClipPlane, 0.1f);
    EXPECT_EQ(cam->farClipPlane, 300);
    EXPECT_TRUE(cam->orthographic);
    EXPECT_EQ(cam->orthographicSize, 8);
    EXPECT_EQ(cam->depth, -1);
    // The middle pair 0x20 is 32, so green is 32 / 255, about 0.125.
    EXPECT_NEAR(cam->backgroundColor.g, 0x20 / 255.0f, 1e-6f);
    EXPECT_EQ(cam->cullingMask, 5);
    EXPECT_TRUE(ctx.errors.empty());
}

}  // namespace
}  // namespace lip
