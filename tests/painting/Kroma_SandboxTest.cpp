// The shipped painting sandbox: opened by name, outside the scene list, with every paint component on its
// surfaces; a held press paints the wall and the wall's monitor counts it.
#include <gtest/gtest.h>

#include "painting/Kroma_ClickToPaint.h"
#include "painting/Kroma_ClickToPaintSubstep.h"
#include "painting/Kroma_ClickToSpawn.h"
#include "painting/Kroma_ClickToThrow.h"
#include "painting/Kroma_CoverageMonitor.h"
#include "painting/Kroma_CoverageMonitorRGBA.h"
#include "painting/Kroma_Gui.h"
#include "painting/Kroma_PaintNearby.h"
#include "painting/Kroma_Paintable.h"
#include "platform/assets/Material.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/scene/SceneLibrary.h"
#include "support/Harness.h"

using namespace lip;
using lip::test::Harness;

namespace {

TEST(PaintSandbox, OpensByNameAndPaintsWhereThePointerHolds) {
    Harness h;
    Screen::SetSize(540, 960);
    ASSERT_TRUE(h.engine().LoadSceneNow("PaintSandbox"));
    EXPECT_EQ(h.world().activeScene().buildIndex, -1) << "the sandbox must stay out of the scene list";
    h.Step();
    GameObject* tools = h.world().Find("PaintTools");
    ASSERT_NE(tools, nullptr);
    EXPECT_NE(tools->GetComponent<Kroma_ClickToPaintSubstep>(), nullptr);
    EXPECT_NE(tools->GetComponent<Kroma_ClickToThrow>(), nullptr);
    EXPECT_NE(tools->GetComponent<Kroma_ClickToSpawn>(), nullptr);
    EXPECT_NE(tools->GetComponent<Kroma_Gui>(), nullptr);
    EXPECT_NE(tools->GetComponent<Kroma_CoverageMonitorRGBA>(), nullptr);
    EXPECT_EQ(Kroma_Paintable::AllPaintables.size(), 3u);
    auto* monitor = tools->GetComponent<Kroma_CoverageMonitor>();
    ASSERT_NE(monitor, nullptr);
    ASSERT_NE(monitor->TargetTexture, nullptr) << "the monitor finds the wall's canvas";

    // The pointer ray through the wall's middle, found from the camera so the test follows the scene's framing.
    GameObject* wall = h.world().Find("Wall");
    Camera* cam = Camera::main();
    ASSERT_TRUE(wall && cam);
    const Vector3 screen = cam->WorldToScreenPoint(wall->transform()->position() + Vector3{1.0f, -0.5f, 0});
    h.input().PointerDown(screen.x, screen.y);
    h.Step(3);
    h.input().PointerUp();
    h.Step();
    EXPECT_GT(monitor->TotalCoverage, 0);
    EXPECT_EQ(Kroma_ClickToPaint::currentobj.Get(), wall->GetComponent<Kroma_Paintable>());
    Kroma_ClickToPaint::currentobj = {};
}

}  // namespace
