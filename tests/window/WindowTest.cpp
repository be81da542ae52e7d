// The window build end to end: window_probe draws, clicks and plays in a real SDL window with OpenGL, under Xvfb
// when it is installed (Mesa's software renderer), and these tests check the pixels and samples it produced.
// Without a display server to start they skip, so the headless suites never need one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include "support/ProbeRun.h"

namespace {

namespace fs = std::filesystem;

bool HaveXvfb() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }

using lip::test::ProbeResult;

ProbeResult RunProbe(const std::string& args, const std::string& env = "") {
    return lip::test::RunXvfbProbe(LIPSTICK_TOOL_WINDOW_PROBE, args, env);
}

struct Png {
    int w = 0, h = 0;
    std::vector<unsigned char> px;
    // (x, y) in screen pixels from the bottom-left, as the probe reports them.
    const unsigned char* At(int x, int y) const { return &px[(static_cast<size_t>(h - 1 - y) * w + x) * 4]; }
};

Png LoadPng(const fs::path& file) {
    Png p;
    int n = 0;
    unsigned char* data = stbi_load(file.string().c_str(), &p.w, &p.h, &n, 4);
    if (data) {
        p.px.assign(data, data + static_cast<size_t>(p.w) * p.h * 4);
        stbi_image_free(data);
    }
    return p;
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed; the window tests need a display server";
        dir = fs::path(testing::TempDir()) / ("lipstick-window-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }
    fs::path dir;
};

TEST_F(WindowTest, ScreenshotShowsTheLitBoxWhereTheCameraProjectsItAndTheText) {
    fs::path png = dir / "shot.png";
    ProbeResult r = RunProbe("shot " + png.string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Png img = LoadPng(png);
    ASSERT_EQ(img.w, r.at("size").at(0)) << r.output;
    ASSERT_EQ(img.h, r.at("size").at(1));

    // The red box: lit, so darker than its material colour, but clearly red at the projected centre.
    auto red = r.at("red");
    ASSERT_EQ(red.size(), 2u);
    const unsigned char* c = img.At(red[0], red[1]);
    EXPECT_GT(c[0], 120) << "r " << int(c[0]) << " g " << int(c[1]) << " b " << int(c[2]);
    EXPECT_LT(c[1], 60);
    EXPECT_LT(c[2], 60);

    // A second, off-centre box: WorldToScreenPoint must agree with where it was drawn.
    auto green = r.at("green");
    ASSERT_EQ(green.size(), 2u);
    c = img.At(green[0], green[1]);
    EXPECT_GT(c[1], 120) << "r " << int(c[0]) << " g " << int(c[1]) << " b " << int(c[2]);
    EXPECT_LT(c[0], 60);

    auto miss = r.at("ray_miss_mm");
    ASSERT_EQ(miss.size(), 1u);
    EXPECT_LT(miss[0], 10) << "ScreenPointToRay through the drawn pixel misses the box centre";

    // The background is neither box.
    c = img.At(10, 10);
    EXPECT_LT(c[0], 60);
    EXPECT_LT(c[1], 60);

    // The text's rectangle holds white glyph pixels, but is far from filled.
    auto t = r.at("text");
    ASSERT_EQ(t.size(), 4u);
    int bright = 0, total = 0;
    for (int y = t[1]; y < t[1] + t[3]; ++y)
        for (int x = t[0]; x < t[0] + t[2]; ++x, ++total) {
            const unsigned char* p = img.At(x, y);
            if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++bright;
        }
    EXPECT_GT(bright, total / 50) << bright << " of " << total;
    EXPECT_LT(bright, total / 2) << bright << " of " << total;
}

TEST_F(WindowTest, TextureChangeShowsOnlyOnceApplied) {
    ProbeResult r = RunProbe("texture");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    auto before = r.at("before"), unapplied = r.at("unapplied"), after = r.at("after");
    ASSERT_EQ(before.size(), 3u) << r.output;
    ASSERT_EQ(after.size(), 3u);
    EXPECT_GT(before[0], 120);
    EXPECT_LT(before[2], 40);
    EXPECT_EQ(unapplied, before) << "the GPU copy changed without Apply";
    EXPECT_GT(after[2], 120);
    EXPECT_LT(after[0], 40);
}

TEST_F(WindowTest, ChangedRectangleUploadSendsOnlyThoseRows) {
    ProbeResult r = RunProbe("region");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto first = r.at("first_column"), region = r.at("region_column"), whole = r.at("whole_column");
    ASSERT_EQ(first.size(), 3u) << r.output;
    ASSERT_EQ(region.size(), 3u) << r.output;
    ASSERT_EQ(whole.size(), 3u) << r.output;
    const int column = first[0] + first[1] + first[2];
    ASSERT_GT(column, 40) << r.output;
    EXPECT_EQ(first[1] + first[2], 0) << r.output;
    // Four of sixteen rows: one texture upload of 16 x 4 texels, partial.
    EXPECT_EQ(r.at("region_uploads"), (std::vector<int>{1, 1, 64})) << r.output;
    EXPECT_GT(region[1], column / 6) << "the painted rows do not show: " << r.output;
    EXPECT_LT(region[1], column / 3) << r.output;
    EXPECT_EQ(region[2], 0) << "rows outside the rectangle were sent: " << r.output;
    EXPECT_EQ(r.at("whole_uploads"), (std::vector<int>{1, 0, 256})) << r.output;
    EXPECT_GT(whole[2], column / 6) << r.output;
    EXPECT_GT(whole[1], column / 6) << r.output;
}

TEST_F(WindowTest, AMeshEditedInPlaceIsDrawnAsEdited) {
    ProbeResult r = RunProbe("meshedit");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    auto green = [](const std::vector<int>& px) { return px.size() == 3 && px[1] > 120 && px[0] < 60 && px[2] < 60; };
    EXPECT_TRUE(green(r.at("centre_before"))) << r.output;
    EXPECT_FALSE(green(r.at("moved_before"))) << r.output;
    EXPECT_FALSE(green(r.at("centre_after"))) << "the old vertices were drawn again\n" << r.output;
    EXPECT_TRUE(green(r.at("moved_after"))) << r.output;
}

TEST_F(WindowTest, ButtonPressedThroughSdlMouseEventsCallsItsListenerOnRelease) {
    ProbeResult r = RunProbe("button");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.at("clicks_while_held"), std::vector<int>{0}) << r.output;
    EXPECT_EQ(r.at("clicks"), std::vector<int>{1});
    // The pressed look: darker while held, back to the image's own white after.
    auto held = r.at("held"), released = r.at("released");
    ASSERT_EQ(held.size(), 3u);
    ASSERT_EQ(released.size(), 3u);
    EXPECT_LT(held[0], released[0] - 20);
    EXPECT_GT(released[0], 240);
}

TEST_F(WindowTest, OnGuiDrawsStyledLabelsAndTakesButtonClicks) {
    ProbeResult r = RunProbe("gui");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.at("active"), std::vector<int>{1}) << r.output;
    auto label = r.at("label_pixels");
    ASSERT_EQ(label.size(), 1u);
    EXPECT_GT(label[0], 500) << "the yellow label is missing";
    auto fill = r.at("button_fill");
    ASSERT_EQ(fill.size(), 3u);
    EXPECT_GT(fill[2], 150) << "the button's blue background";
    EXPECT_LT(fill[0], 60);
    EXPECT_EQ(r.at("gui_clicks"), std::vector<int>{1});
}

// Geometry sent every frame must not give GL new buffer storage every frame: drivers then allocate per upload, and
// Mesa's no-op driver never frees what it replaced, so a long window run grew until it crashed.
TEST_F(WindowTest, PerFrameGeometryKeepsItsBuffersOnceSettled) {
    ProbeResult r = RunProbe("steady");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ASSERT_EQ(r.at("particles").size(), 1u) << r.output;
    EXPECT_GT(r.at("particles")[0], 50) << "the scene should stream particles";
    EXPECT_EQ(r.at("late_allocations"), std::vector<int>{0}) << r.output;
    auto objects = r.at("gl_objects");
    ASSERT_EQ(objects.size(), 2u) << r.output;
    EXPECT_EQ(objects[0], objects[1]) << "GL objects made frame after frame";
}

TEST_F(WindowTest, ParticlesAndTextMeshesDrawWhereTheirObjectsAre) {
    ProbeResult r = RunProbe("effects " + (dir / "fx.png").string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_GT(r.at("particles_left").at(0), 200) << r.output;
    EXPECT_EQ(r.at("particles_right").at(0), 0);
    EXPECT_GT(r.at("text_right").at(0), 500);
    EXPECT_EQ(r.at("text_left").at(0), 0);
}

// The renderer keeps texts laid out, and their batch built, from one frame to the next, and sorts particles by the
// bits of their distance; each change must show at once, and the nearer particle must stay on top.
TEST_F(WindowTest, KeptTextLayoutsFollowEveryChangeAndParticlesStayOrdered) {
    ProbeResult r = RunProbe("redrawn");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    auto at = [&](const std::string& key, size_t i) {
        auto v = r.at(key);
        return i < v.size() ? v[i] : -1;
    };
    // Text mesh: yellow on the right, then moved left, then cyan, out of view and back, then a short text, then gone.
    EXPECT_EQ(at("start_mesh_yellow", 0), 0) << r.output;
    EXPECT_GT(at("start_mesh_yellow", 1), 500) << r.output;
    EXPECT_GT(at("moved_mesh_yellow", 0), 500) << "the moved text mesh stayed in its old place\n" << r.output;
    EXPECT_EQ(at("moved_mesh_yellow", 1), 0) << r.output;
    EXPECT_EQ(at("recoloured_mesh_yellow", 0), 0) << "the old colour was drawn again\n" << r.output;
    EXPECT_GT(at("recoloured_mesh_cyan", 0), 500) << r.output;
    EXPECT_EQ(at("recoloured_texts", 0), 1) << r.output;
    EXPECT_EQ(at("away_mesh_cyan", 0) + at("away_mesh_cyan", 1), 0) << r.output;
    EXPECT_EQ(at("away_texts", 0), 0) << "a text out of view should stay out of the batch\n" << r.output;
    EXPECT_GT(at("back_mesh_cyan", 0), 500) << r.output;
    EXPECT_EQ(at("back_texts", 0), 1) << r.output;
    EXPECT_GT(at("rested_mesh_cyan", 0), 500) << "a text whose kept layout was dropped must be laid out again\n"
                                              << r.output;
    EXPECT_GT(at("rewritten_mesh_cyan", 0), 0) << r.output;
    EXPECT_LT(at("rewritten_mesh_cyan", 0) * 4, at("recoloured_mesh_cyan", 0)) << "the old text was drawn\n" << r.output;
    EXPECT_EQ(at("destroyed_mesh_cyan", 0), 0) << r.output;
    // UI text: red, then green, then a single letter, then gone.
    EXPECT_GT(at("start_ui", 0), 300) << r.output;
    EXPECT_EQ(at("start_ui", 1), 0) << r.output;
    EXPECT_EQ(at("moved_ui", 0), 0) << "the recoloured UI text kept its old colour\n" << r.output;
    EXPECT_GT(at("moved_ui", 1), 300) << r.output;
    EXPECT_GT(at("rewritten_ui", 1), 0) << r.output;
    EXPECT_LT(at("rewritten_ui", 1) * 3, at("moved_ui", 1)) << "the old UI text was drawn\n" << r.output;
    EXPECT_EQ(at("destroyed_ui", 0) + at("destroyed_ui", 1), 0) << r.output;
    // The nearer particle covers the farther one, before and after they pass each other.
    auto before = r.at("particles_before"), after = r.at("particles_after");
    ASSERT_EQ(before.size(), 3u) << r.output;
    ASSERT_EQ(after.size(), 3u) << r.output;
    EXPECT_GT(before[0], 200) << "the still red one is nearer at first\n" << r.output;
    EXPECT_LT(before[2], 60) << r.output;
    EXPECT_GT(after[2], 200) << "the blue one came nearer and is drawn last\n" << r.output;
    EXPECT_LT(after[0], 60) << r.output;
}

TEST_F(WindowTest, TransparentObjectsBlendFarToNear) {
    ProbeResult r = RunProbe("transparent");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    auto c = r.at("centre");
    ASSERT_EQ(c.size(), 3u) << r.output;
    // The near blue quad goes over the far red one: blue keeps half its strength, red a quarter.
    EXPECT_GT(c[2], 110) << r.output;
    EXPECT_LT(c[0], 80);
    EXPECT_GT(c[0], 40) << "the far quad should show through";
}

TEST_F(WindowTest, DrawOrderIsKeptOnlyWhileItStillSortsAndRenderersFindTheirMeshAfterAnEviction) {
    ProbeResult r = RunProbe("reorder");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.at("sorts_first"), std::vector<int>{1}) << r.output;
    EXPECT_EQ(r.at("sorts_settled"), std::vector<int>{0}) << "a settled frame should keep last frame's order";
    EXPECT_EQ(r.at("sorts_swapped"), std::vector<int>{1}) << r.output;
    auto before = r.at("centre_before"), after = r.at("centre_after");
    ASSERT_EQ(before.size(), 3u) << r.output;
    ASSERT_EQ(after.size(), 3u) << r.output;
    // The nearer quad keeps half its strength, the farther a quarter: blue over red, then red over blue.
    EXPECT_GT(before[2], before[0] + 30) << r.output;
    EXPECT_GT(after[0], after[2] + 30) << "the old order was kept after the quads traded places\n" << r.output;
    auto box = r.at("box");
    ASSERT_EQ(box.size(), 3u) << r.output;
    EXPECT_GT(box[1], 120) << r.output;
    EXPECT_LT(box[0], 60);
}

TEST_F(WindowTest, BlobShadowDarkensTheFloorUnderItsObjectUntilItRisesOrThePassIsOff) {
    ProbeResult r = RunProbe("shadow");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    auto sum = [&](const char* key) {
        auto c = r.at(key);
        return c.size() == 3 ? c[0] + c[1] + c[2] : -1;
    };
    ASSERT_GT(sum("open"), 300) << r.output;
    EXPECT_EQ(r.at("shadows"), std::vector<int>{1});
    EXPECT_LT(sum("shaded"), sum("open") * 3 / 4) << r.output;
    // Only the shadow made the difference: without it the same pixel matches the open floor.
    EXPECT_NEAR(sum("pass_off"), sum("open"), 24) << r.output;
    EXPECT_NEAR(sum("risen"), sum("open"), 24) << r.output;
}

TEST_F(WindowTest, SkyDeepensOverheadAndFarObjectsFadeIntoTheHorizon) {
    ProbeResult r = RunProbe("sky");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    auto near = r.at("near"), far = r.at("far"), top = r.at("top"), horizon = r.at("horizon");
    ASSERT_EQ(near.size(), 3u) << r.output;
    ASSERT_EQ(far.size(), 3u) << r.output;
    // The near box keeps its red; the far one, as red, has gone into the horizon colour behind it.
    EXPECT_GT(near[0], near[2] + 80) << r.output;
    EXPECT_LT(std::abs(far[0] - horizon[0]) + std::abs(far[2] - horizon[2]), 60) << r.output;
    EXPECT_GT(far[2], far[0]) << r.output;
    // Overhead the sky is a deeper blue than at the horizon.
    EXPECT_LT(top[0], horizon[0] - 40) << r.output;
    EXPECT_GT(top[2], top[0] + 40) << r.output;
}

TEST_F(WindowTest, SimulatedNotchTakesItsInsetOffTheTopOfTheSafeArea) {
    ProbeResult r = RunProbe("safearea");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.at("screen"), (std::vector<int>{540, 960})) << r.output;
    EXPECT_EQ(r.at("safe"), (std::vector<int>{0, 0, 540, 860}));
}

TEST_F(WindowTest, F1OpensTheInspectorWhenAllowed) {
    ProbeResult r = RunProbe("inspector", "LIPSTICK_INSPECTOR=1");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    auto changed = r.at("changed_percent");
    ASSERT_EQ(changed.size(), 1u) << r.output;
    EXPECT_GT(changed[0], 5) << "no panel appeared";
}

// The largest absolute sample in a file of native-endian 32-bit floats, as SDL's disk driver writes them.
float PeakOf(const fs::path& raw) {
    std::ifstream in(raw, std::ios::binary);
    float peak = 0, s;
    while (in.read(reinterpret_cast<char*>(&s), sizeof s))
        if (std::isfinite(s)) peak = std::max(peak, std::abs(s));
    return peak;
}

TEST_F(WindowTest, PlayedClipReachesTheDeviceAndNosoundKeepsItSilent) {
    fs::path raw = dir / "out.raw";
    std::string env = "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + raw.string();
    ProbeResult r = RunProbe("sound", env);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.at("device"), std::vector<int>{1}) << r.output;
    EXPECT_EQ(r.at("played"), std::vector<int>{0}) << "a 0.4 s clip still playing after 0.6 s";
    EXPECT_GT(PeakOf(raw), 0.3f);

    fs::remove(raw);
    r = RunProbe("sound --nosound", env);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.at("device"), std::vector<int>{0});
    EXPECT_FALSE(fs::exists(raw)) << "the device was opened despite --nosound";
}

TEST_F(WindowTest, AppWritesTheScreenshotOfTheStartScene) {
    fs::path png = dir / "start.png";
    std::string cmd = "ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1280x1024x24' " + std::string(LIPSTICK_EXE) + " --nosound --user-dir " +
                      (dir / "user").string() + " --width 360 --height 640 --frames 3 --screenshot " + png.string() +
                      " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    Png img = LoadPng(png);
    EXPECT_EQ(img.w, 360);
    EXPECT_EQ(img.h, 640);
}

// Without --seed a window run draws the same numbers every time, so frame N is the same picture in every run; the
// log file names the seed, which is what a bug report needs to play a session again.
TEST_F(WindowTest, AWindowRunWithoutASeedUsesTheFixedOne) {
    const fs::path user = dir / "seedless";
    std::string cmd = "ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1280x1024x24' " + std::string(LIPSTICK_EXE) +
                      " --nosound --frames 2 --user-dir " + user.string() + " >/dev/null 2>&1";
    for (int attempt = 0; attempt < 3 && std::system(cmd.c_str()) != 0; ++attempt) {
    }
    std::ifstream in(user / "logs" / "lipstick.log");
    const std::string log(std::istreambuf_iterator<char>(in), {});
    EXPECT_NE(log.find("debug: random seed 1\n"), std::string::npos) << log;
}

}  // namespace
