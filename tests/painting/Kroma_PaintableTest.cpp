// Paintable surfaces in small scenes: which surface and which texture slots a stroke reaches, the collider
// fallback, canvas creation, and the components that drive strokes from the pointer, collisions and time.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "painting/Kroma_ClickToPaint.h"
#include "painting/Kroma_ClickToPaintSubstep.h"
#include "painting/Kroma_CoverageMonitor.h"
#include "painting/Kroma_CoverageMonitorRGBA.h"
#include "painting/Kroma_Gui.h"
#include "painting/Kroma_Helper.h"
#include "painting/Kroma_PaintBetween.h"
#include "painting/Kroma_PaintExplosion.h"
#include "painting/Kroma_PaintOnCollision.h"
#include "painting/Kroma_Paintable.h"
#include "painting/Kroma_UndoState.h"
#include "platform/assets/Material.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/assets/Mesh.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/core/Engine.h"
#include "platform/render/Renderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "support/Harness.h"

using namespace lip;
using lip::test::Harness;

namespace {

// A 4 x 4 quad facing -z at the given z, with a white canvas per slot (16 x 16 unless told; groups as given).
std::string Surface(const std::string& name, float z, const std::string& extra = "", std::vector<int> groups = {0},
                    float scale = 4.0f, bool meshFilter = true, int pixels = 16) {
    std::string slots;
    for (size_t i = 0; i < groups.size(); ++i) {
        if (!slots.empty()) slots += ",";
        slots += R"({"Group": )" + std::to_string(groups[i]) + R"(, "MaterialIndex": )" + std::to_string(i) +
                 R"(, "DuplicateOnAwake": true, "CreateOnAwake": true, "CreateWidth": )" +
                 std::to_string(pixels) + R"(, "CreateHeight": )" + std::to_string(pixels) + R"(, "CreateMipMaps": false})";
    }
    std::string mats;
    for (size_t i = 0; i < groups.size(); ++i) mats += std::string(i ? "," : "") + R"("PaintCanvas")";
    std::string s = R"({"name": ")" + name + R"(", )" + extra + R"("transform": {"position": [0, 0, )" +
                    std::to_string(z) + R"(], "scale": [)" + std::to_string(scale) + ", " + std::to_string(scale) +
                    R"(, 1]}, "components": [)";
    if (meshFilter) s += R"({"type": "MeshFilter", "mesh": "Quad"},)";
    s += R"({"type": "MeshRenderer", "materials": [)" + mats + R"(]},
            {"type": "Kroma_Paintable", "Textures": [)" + slots + "]}]}";
    return s;
}

std::string Scene(const std::vector<std::string>& objects) {
    std::string s = R"({"name": "Paint", "objects": [)";
    for (size_t i = 0; i < objects.size(); ++i) s += (i ? "," : "") + objects[i];
    return s + "]}";
}

Texture2D* CanvasOf(GameObject* go, int slot = 0) {
    auto* r = go ? go->GetComponent<Renderer>() : nullptr;
    if (!r || static_cast<int>(r->sharedMaterials().size()) <= slot) return nullptr;
    return r->sharedMaterials()[static_cast<size_t>(slot)]->mainTexture().get();
}

// Pixels that are no longer the canvas's white.
int Painted(GameObject* go, int slot = 0) {
    Texture2D* t = CanvasOf(go, slot);
    if (!t) return -1;
    int n = 0;
    for (int y = 0; y < t->height(); ++y)
        for (int x = 0; x < t->width(); ++x)
            if (t->GetPixel32(x, y) != Color32(255, 255, 255, 255)) ++n;
    return n;
}

Kroma_Brush RedBrush(float size = 4) {
    Kroma_Brush b;
    b.Color = {1, 0, 0, 1};
    b.Size = {size, size};
    return b;
}

// ---------------------------------------------------------------------------------------------------------------

struct SegmentCase {
    const char* name;
    Vector3 start, end;
    int layerMask;
    int nearPainted, farPainted;  // > 0: some pixels, 0: none
};

// The nearest search paints only the first surface the segment meets, and only within the segment.
TEST(Kroma_Paintable, BetweenNearestPaintsOnlyTheFirstSurfaceOnTheSegment) {
    const SegmentCase cases[] = {
        {"both on the path", {0, 0, -5}, {0, 0, 5}, -1, 1, 0},
        {"from behind the near one", {0, 0, 0.5f}, {0, 0, 5}, -1, 0, 1},
        {"reversed", {0, 0, 5}, {0, 0, -5}, -1, 0, 1},
        {"zero length", {0, 0, 0}, {0, 0, 0}, -1, 0, 0},
        {"ends short of both", {0, 0, -5}, {0, 0, -1}, -1, 0, 0},
        {"near one on another layer", {0, 0, -5}, {0, 0, 5}, 1 << 0, 0, 1},
        {"beside both", {3, 0, -5}, {3, 0, 5}, -1, 0, 0},
    };
    for (const SegmentCase& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        ASSERT_TRUE(h.LoadSceneText(Scene({Surface("Near", 0, R"("layer": 9, )"), Surface("Far", 2)})));
        h.Step();
        GameObject* nearObj = h.world().Find("Near");
        GameObject* farObj = h.world().Find("Far");
        ASSERT_EQ(Painted(nearObj), 0);
        Kroma_Brush brush = RedBrush();
        Kroma_Paintable::ScenePaintBetweenNearest(&brush, c.start, c.end, c.layerMask, -1);
        EXPECT_EQ(Painted(nearObj) > 0, c.nearPainted > 0);
        EXPECT_EQ(Painted(farObj) > 0, c.farPainted > 0);
    }
}

// A surface scaled up is searched over the world segment only: one standing past the end is not painted, one
// standing within it is.
TEST(Kroma_Paintable, ScaledSurfaceIsSearchedOverTheWorldSegmentOnly) {
    for (float z : {3.0f, 1.5f}) {
        Harness h;
        ASSERT_TRUE(h.LoadSceneText(Scene({R"({"name": "Big", "transform": {"position": [0, 0, )" +
                                           std::to_string(z) + R"(], "scale": [8, 8, 8]}, "components": [
            {"type": "MeshFilter", "mesh": "Quad"}, {"type": "MeshRenderer", "materials": ["PaintCanvas"]},
            {"type": "Kroma_Paintable", "Textures": [{"DuplicateOnAwake": true, "CreateOnAwake": true,
             "CreateWidth": 16, "CreateHeight": 16}]}]})"})));
        h.Step();
        Kroma_Brush brush = RedBrush();
        Kroma_Paintable::ScenePaintBetweenNearest(&brush, {0, 0, 0}, {0, 0, 2}, -1, -1);
        EXPECT_EQ(Painted(h.world().Find("Big")) > 0, z < 2.0f) << "surface at z " << z;
    }
}

// With a collider that the ray meets but no triangles in the surface's tree, the stroke lands at the collider's
// texture coordinate.
TEST(Kroma_Paintable, ColliderHitWhoseTreeMissesPaintsAtTheCollidersUv) {
    Harness h;
    ASSERT_TRUE(h.LoadSceneText(Scene({Surface("Bare", 0, "", {0}, 4.0f, false)})));
    GameObject* bare = h.world().Find("Bare");
    ASSERT_NE(bare, nullptr);
    auto* collider = bare->AddComponent<MeshCollider>();
    collider->SetMesh(Mesh::CreateQuad());
    h.Step();
    ASSERT_FALSE(bare->GetComponent<Kroma_Paintable>()->IsReady());
    Kroma_Brush brush = RedBrush(2);
    // x = 1 of 4 world units wide from -2: a quarter in, so UV (0.75, 0.5) on the canvas.
    Kroma_Paintable::ScenePaintBetweenNearest(&brush, {1, 0, -5}, {1, 0, 5}, -1, -1);
    Texture2D* canvas = CanvasOf(bare);
    EXPECT_EQ(canvas->GetPixel32(12, 8), Color32(255, 0, 0, 255));
    EXPECT_EQ(canvas->GetPixel32(4, 8), Color32(255, 255, 255, 255));
}

// A slot takes a stroke when its group's bit is in the mask; a group number is clamped to 0..31.
TEST(Kroma_Paintable, GroupMaskChoosesTheSlots) {
    struct Case {
        int mask;
        bool group0, group2, group3;
    } cases[] = {{-1, true, true, true}, {8, false, false, true}, {4, false, true, false}, {1, true, false, false},
                 {0, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("mask " + std::to_string(c.mask));
        Harness h;
        ASSERT_TRUE(h.LoadSceneText(Scene({Surface("Slots", 0, "", {0, 2, 3})})));
        h.Step();
        GameObject* go = h.world().Find("Slots");
        Kroma_Brush brush = RedBrush();
        Kroma_Paintable::ScenePaintBetweenNearest(&brush, {0, 0, -5}, {0, 0, 5}, -1, c.mask);
        EXPECT_EQ(Painted(go, 0) > 0, c.group0);
        EXPECT_EQ(Painted(go, 1) > 0, c.group2);
        EXPECT_EQ(Painted(go, 2) > 0, c.group3);
    }
    EXPECT_EQ(static_cast<int>(Kroma_Group(40)), 31);
    EXPECT_EQ(static_cast<int>(Kroma_Group(-3)), 0);
    EXPECT_EQ(static_cast<int>(Kroma_GroupMask(-7)), -7);
    EXPECT_FALSE(Kroma_Helper::IndexInMask(32, -1));
}

// The slot makes its canvas private and fresh on awake; an existing texture in the slot is replaced with the
// warning, and the shared material is never touched.
TEST(Kroma_PaintableTexture, CreatesAPrivateCanvasAndWarnsOverAnExistingTexture) {
    Harness h;
    ASSERT_TRUE(h.LoadSceneText(Scene({Surface("A", 0), Surface("B", 2)})));
    h.Step();
    Texture2D* a = CanvasOf(h.world().Find("A"));
    Texture2D* b = CanvasOf(h.world().Find("B"));
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->width(), 16);
    EXPECT_EQ(a->GetPixel32(3, 3), Color32(255, 255, 255, 255));
    EXPECT_EQ(h.log().Count(LogLevel::Warning, Kroma_PaintableTexture::ExistingTextureWarning), 0);

    GameObject* go = h.world().Find("A");
    Kroma_PaintableTexture again;
    again.CreateOnAwake = true;
    again.CreateWidth = again.CreateHeight = 8;
    again.CreateColor = {0, 0, 1, 1};
    again.Awake(go);
    EXPECT_EQ(h.log().Count(LogLevel::Warning, Kroma_PaintableTexture::ExistingTextureWarning), 1);
    EXPECT_EQ(CanvasOf(go)->width(), 8);
    EXPECT_EQ(CanvasOf(go)->GetPixel32(0, 0), Color32(0, 0, 255, 255));
    ASSERT_NE(again.Painter(), nullptr);
    EXPECT_EQ(again.Painter()->Canvas.get(), CanvasOf(go));
}

// The paint-between component stamps once a frame while both points are set and apart; uploads follow at most
// once a frame.
TEST(Kroma_PaintBetween, PaintsEveryFrameUnlessItsPointsAreMissingOrTogether) {
    struct Case {
        const char* name;
        Vector3 from, to;
        bool haveEnd;
        bool paints;
    } cases[] = {{"apart", {0, 0, -1}, {0, 0, 1}, true, true},
                 {"start equal to end", {0, 0, -1}, {0, 0, -1}, true, false},
                 {"no end", {0, 0, -1}, {0, 0, 1}, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        ASSERT_TRUE(h.LoadSceneText(Scene({Surface("S", 0)})));
        GameObject* from = h.Create("From");
        GameObject* to = h.Create("To");
        from->transform()->SetPosition(c.from);
        to->transform()->SetPosition(c.to);
        auto* pb = h.Create("Brush")->AddComponent<Kroma_PaintBetween>();
        pb->Start = Ref<Transform>(from->transform());
        if (c.haveEnd) pb->End = Ref<Transform>(to->transform());
        pb->Brush = RedBrush();
        int stamps = 0;
        int id = Kroma_Brush::OnPostPaint.Add([&](Texture2D*, const Kroma_Rect&) { ++stamps; });
        Texture2D* canvas = CanvasOf(h.world().Find("S"));
        const int uploads = canvas->uploadCount();
        h.Step(3);
        Kroma_Brush::OnPostPaint.Remove(id);
        EXPECT_EQ(stamps, c.paints ? 3 : 0);
        EXPECT_LE(canvas->uploadCount() - uploads, 3);
        EXPECT_EQ(Painted(h.world().Find("S")) > 0, c.paints);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Pointer painting. The camera at z = -10 looks down +z at the quad; the window is 200 x 200.

std::string PointerScene(const std::string& painter, const std::string& cover = "") {
    std::string cam = R"({"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 0, -10]},
        "components": [{"type": "Camera", "fieldOfView": 30, "nearClipPlane": 0.5, "farClipPlane": 50}]})";
    // Fine enough that a stamp's pixel snaps its place by well under a hundredth of a 25-pixel move.
    std::string surface = Surface("S", 0, "", {0}, 4.0f, true, 1024);
    surface.insert(surface.rfind(']'), R"(, {"type": "MeshCollider"})");
    std::vector<std::string> objects{cam, surface, R"({"name": "P", "components": [)" +
                                                                                painter + "]}"};
    if (!cover.empty()) objects.push_back(cover);
    return Scene(objects);
}

int CountStamps(Harness& h, int frames) {
    int stamps = 0;
    int id = Kroma_Brush::OnPostPaint.Add([&](Texture2D*, const Kroma_Rect&) { ++stamps; });
    h.Step(frames);
    Kroma_Brush::OnPostPaint.Remove(id);
    return stamps;
}

// Press mode paints on the press only, brush mode on every held frame; only brush mode with the nearest search
// marks the surface, and a cover tagged "Collider" goes in both modes of the nearest search but not with All.
TEST(Kroma_ClickToPaint, ModesMarkerAndColliderCovers) {
    struct Case {
        const char* name;
        bool brush;
        const char* paint;
        int stamps;  // over a press held for 3 frames
        bool marked, coverGone;
    } cases[] = {{"press, nearest", false, "Nearest", 1, false, true},
                 // The first frame's ray meets the cover; once it has gone, the surface behind it.
                 {"brush, nearest", true, "Nearest", 3, true, true},
                 {"brush, all", true, "All", 3, false, false},
                 {"press, all", false, "All", 1, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        Screen::SetSize(200, 200);
        // The cover: a thin box in front of the surface, tagged "Collider", that the pointer ray meets first.
        const std::string cover = R"({"name": "Cover", "tag": "Collider", "transform": {"position": [0.3, -0.2, -2]},
            "components": [{"type": "BoxCollider", "size": [1, 1, 0.1]}]})";
        ASSERT_TRUE(h.LoadSceneText(PointerScene(std::string(R"({"type": "Kroma_ClickToPaint", "isbrush": )") +
                                                     (c.brush ? "true" : "false") + R"(, "Paint": ")" + c.paint +
                                                     R"(", "Brush": {"Color": "#FF0000FF", "Size": [3, 3]}})",
                                                 cover)));
        Kroma_ClickToPaint::currentobj = {};
        h.Step();
        h.log().Clear();
        // Off the quad's diagonal, so the pointer meets one triangle.
        h.input().PointerDown(110, 95);
        const int stamps = CountStamps(h, 3);
        h.input().PointerUp();
        h.Step();
        EXPECT_EQ(stamps, c.stamps);
        EXPECT_EQ(Kroma_ClickToPaint::currentobj.Get() != nullptr, c.marked);
        EXPECT_EQ(h.log().Contains(LogLevel::Info, "hit"), c.marked);
        EXPECT_EQ(h.world().Find("Cover") == nullptr, c.coverGone);
    }
    Kroma_ClickToPaint::currentobj = {};
}

// A pointer moved 25 pixels in a frame with steps of 10 stamps 4 times, at 0, 2/7, 4/7 and 6/7 of the move;
// a still pointer stamps once at its place. Steps of 25 give 2 stamps.
TEST(Kroma_ClickToPaintSubstep, StampsAlongTheMoveByStepSize) {
    struct Case {
        float step;
        std::vector<float> fractions;
    } cases[] = {{10, {0.0f, 2 / 7.0f, 4 / 7.0f, 6 / 7.0f}}, {25, {0.0f, 0.5f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE("step " + std::to_string(c.step));
        Harness h;
        Screen::SetSize(200, 200);
        ASSERT_TRUE(h.LoadSceneText(PointerScene(R"({"type": "Kroma_ClickToPaintSubstep", "StepSize": )" +
                                                 std::to_string(c.step) + R"(, "Brush": {"Size": [1, 1]}})")));
        h.Step();
        std::vector<float> xs;
        int id = Kroma_Brush::OnPrePaint.Add(
            [&](Texture2D*, const Kroma_Rect&) { xs.push_back(Kroma_Brush::matrix.MultiplyPoint(0.5f, 0.5f).x); });
        h.input().PointerDown(80, 100);
        h.Step();
        ASSERT_EQ(xs.size(), 1u) << "a press paints once where it is";
        xs.clear();
        h.input().PointerMove(105, 100);
        h.Step();
        const std::vector<float> moved = xs;
        xs.clear();
        h.Step();  // still: once at the new place
        Kroma_Brush::OnPrePaint.Remove(id);
        ASSERT_EQ(xs.size(), 1u);
        ASSERT_EQ(moved.size(), c.fractions.size());
        const float x0 = moved[0], x1 = xs[0];
        for (size_t i = 0; i < moved.size(); ++i)
            EXPECT_NEAR((moved[i] - x0) / (x1 - x0), c.fractions[i], 0.02f) << "stamp " << i;
    }
}

// ---------------------------------------------------------------------------------------------------------------

// A collision paints only when strictly faster than the threshold.
TEST(Kroma_PaintOnCollision, PaintsAboveTheThresholdOnly) {
    for (float speed : {0.5f, 1.0f, 1.5f}) {
        Harness h;
        ASSERT_TRUE(h.LoadSceneText(Scene({Surface("S", 0)})));
        GameObject* s = h.world().Find("S");
        auto* collider = s->AddComponent<BoxCollider>();
        auto* painter = h.Create("Ball")->AddComponent<Kroma_PaintOnCollision>();
        painter->Brush = RedBrush();
        h.Step();
        Collision hit;
        hit.relativeVelocity = {0, 0, speed};
        ContactPoint contact;
        contact.point = {0.5f, 0.5f, 0};
        contact.otherCollider = Ref<Collider>(collider);
        hit.contacts.push_back(contact);
        painter->OnCollisionEnter(hit);
        EXPECT_EQ(Painted(s) > 0, speed > 1.0f) << "speed " << speed;
    }
}

// Prev on the first scene wraps to the last, Next on the last to the first; a scene outside the list steps in
// from either end.
TEST(Kroma_Gui, SceneStepsWrapAtBothEnds) {
    struct Case {
        int current, delta, count, expected;
    } cases[] = {{0, -1, 3, 2}, {2, 1, 3, 0}, {1, 1, 3, 2}, {1, -1, 3, 0}, {-1, 1, 3, 0}, {-1, -1, 3, 2}, {0, 1, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(Kroma_Gui::WrapIndex(c.current, c.delta, c.count), c.expected)
            << c.current << " + " << c.delta << " of " << c.count;
}

// The monitors count what stamps lift above the cut-off on their texture, and nothing on another.
TEST(Kroma_CoverageMonitor, CountsPixelsLiftedByStampsOnItsTexture) {
    Harness h;
    ASSERT_TRUE(h.LoadSceneText(Scene({Surface("S", 0), Surface("Other", 2)})));
    GameObject* s = h.world().Find("S");
    Kroma_Helper::ClearTexture(CanvasOf(s), {0, 0, 0, 0}, true);
    auto* mono = h.Create("Mono")->AddComponent<Kroma_CoverageMonitor>();
    mono->TargetGameObject = Ref<GameObject>(s);
    auto* rgba = h.Create("Rgba")->AddComponent<Kroma_CoverageMonitorRGBA>();
    rgba->TargetGameObject = Ref<GameObject>(s);
    h.Step();
    Kroma_Brush brush = RedBrush(4);
    brush.Blend = Kroma_BlendMode::Replace;
    auto* paintable = s->GetComponent<Kroma_Paintable>();
    paintable->Paint(&brush, Vector2{0.5f, 0.5f}, -1);
    EXPECT_EQ(mono->TotalCoverage, 16);
    EXPECT_EQ(rgba->TotalCoverageD, 16) << "opaque red: alpha 1 ties with red and the later channel wins";
    EXPECT_EQ(rgba->TotalCoverageA, 0);
    paintable->Paint(&brush, Vector2{0.5f, 0.5f}, -1);
    EXPECT_EQ(mono->TotalCoverage, 16) << "painting the same pixels again lifts nothing";
    Kroma_Paintable::ScenePaintBetweenNearest(&brush, {0, 0, 1}, {0, 0, 3}, -1, -1);
    EXPECT_EQ(mono->TotalCoverage, 16) << "stamps on another texture do not count";

    Texture2D probe(2, 1);
    probe.SetPixel(0, 0, {0.6f, 0.2f, 0.1f, 0.5f});
    probe.SetPixel(1, 0, {0.05f, 0.05f, 0.05f, 0.05f});
    auto n = Kroma_CoverageMonitorRGBA::Count(probe, Kroma_Rect(0, 2, 0, 1), 0.1f);
    EXPECT_EQ(n[0], 1);
    EXPECT_EQ(n[1] + n[2] + n[3], 0);
}

TEST(Kroma_UndoState, RestoresTheRecordedSizeAndPixels) {
    auto t = std::make_shared<Texture2D>(4, 2);
    t->Fill({0, 1, 0, 1});
    Kroma_UndoState undo(t);
    t->Reinitialize(8, 8);
    t->Fill({1, 0, 0, 1});
    undo.Perform();
    EXPECT_EQ(t->width(), 4);
    EXPECT_EQ(t->height(), 2);
    EXPECT_EQ(t->GetPixel32(3, 1), Color32(0, 255, 0, 255));
    Kroma_UndoState none(nullptr);
    none.Perform();
    EXPECT_TRUE(none.Pixels.empty());
}

TEST(Kroma_Helper, DampenMovesByTheFactorAndLandsWhenClose) {
    EXPECT_NEAR(Kroma_Helper::DampenFactor(5, 0.1f), 1 - std::exp(-0.5f), 1e-6f);
    EXPECT_NEAR(Kroma_Helper::Dampen(0, 10, 5, 0.1f, 0), 10 * (1 - std::exp(-0.5f)), 1e-4f);
    EXPECT_NEAR(Kroma_Helper::Dampen(10, 0, 5, 0.1f, 0), 10 * std::exp(-0.5f), 1e-4f);
    EXPECT_EQ(Kroma_Helper::Dampen(0, 0.001f, 5, 0.1f, 0.1f), 0.001f);
    const Vector3 p = Kroma_Helper::Dampen3({0, 0, 0}, {0, 3, 4}, 5, 0.1f, 0);
    EXPECT_NEAR(p.Magnitude(), 5 * (1 - std::exp(-0.5f)), 1e-4f);
    EXPECT_NEAR(p.y / p.z, 0.75f, 1e-5f);
    EXPECT_EQ(Kroma_Helper::Dampen3({1, 1, 1}, {1, 1, 1}, 5, 0.1f, 0), Vector3(1, 1, 1));
}

}  // namespace

namespace {

// A burst's stamps land later the farther their surface is, and a stamp whose surface went in the meantime is
// dropped.
TEST(Kroma_PaintExplosion, StampsArriveAfterTheirDelayAndSkipAVanishedSurface) {
    for (bool destroyWall : {false, true}) {
        SCOPED_TRACE(destroyWall ? "wall destroyed" : "wall kept");
        Harness h;
        std::string wall = Surface("Wall", 1.5f, "", {0}, 8.0f);
        wall.insert(wall.rfind(']'), R"(, {"type": "MeshCollider"})");
        ASSERT_TRUE(h.LoadSceneText(Scene({wall})));
        h.Step();
        GameObject* wallObj = h.world().Find("Wall");
        ASSERT_EQ(Painted(wallObj), 0);
        Texture2D* canvas = CanvasOf(wallObj);
        auto* burst = h.Create("Burst")->AddComponent<Kroma_PaintExplosion>();
        burst->Count = 200;
        burst->Radius = 5;
        burst->MaxDelay = 1.0f;  // the nearest hit is 1.5 away: 0.3 s
        burst->Brush = RedBrush(2);
        int stamps = 0;
        int id = Kroma_Brush::OnPostPaint.Add([&](Texture2D* c, const Kroma_Rect&) { stamps += c == canvas; });
        h.Step(2);  // Start has run and cast its rays
        EXPECT_EQ(stamps, 0) << "no stamp arrives before its delay";
        if (destroyWall) Destroy(wallObj);
        h.StepSeconds(1.2);
        Kroma_Brush::OnPostPaint.Remove(id);
        if (destroyWall) EXPECT_EQ(stamps, 0);
        else EXPECT_GT(stamps, 10);
    }
}

// A skinned surface is searched in its baked pose, rebuilt when its interval has run out.
TEST(Kroma_Paintable, SkinnedSurfaceIsSearchedInItsBakedPose) {
    Harness h;
    GameObject* go = h.Create("Skinned");
    auto* skinned = go->AddComponent<SkinnedMeshRenderer>();
    auto quad = Mesh::CreateQuad(4, 4);
    skinned->sharedMesh = quad;
    auto* p = go->AddComponent<Kroma_Paintable>();
    ASSERT_TRUE(p->IsReady());
    ASSERT_NE(p->bakedMesh, nullptr);
    EXPECT_EQ(p->bakedMesh->name, "Baked Mesh");
    EXPECT_NE(p->tree->FindBetweenNearest({1, 1, -1}, {1, 1, 1}), nullptr);
    EXPECT_EQ(p->tree->FindBetweenNearest({3, 1, -1}, {3, 1, 1}), nullptr);
    // The mesh grows; with a zero interval the next search bakes it again and finds the new extent.
    p->UpdateInterval = 0;
    p->updateCooldown = -1;
    for (Vector3& v : quad->vertices) v = v * 2.0f;
    ASSERT_NE(p->GetTree(), nullptr);
    EXPECT_NE(p->tree->FindBetweenNearest({3, 1, -1}, {3, 1, 1}), nullptr);
}

}  // namespace
