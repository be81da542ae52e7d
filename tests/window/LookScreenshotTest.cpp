// The shipped game's look at four moments, in a real window under Xvfb with fixed seeds on the autopilot, against
// reference pictures kept in tests/window/reference. The window is a quarter of the default size, which keeps a
// software rasteriser's frames quick, and the pictures half of that. The tolerance absorbs the
// small drift of a different software rasteriser or sample pattern; losing a pass (the sky, the fog, the shadows,
// the particles) changes far more pixels than it allows.
//
// After an intended change of the look, LIPSTICK_UPDATE_REFERENCES=1 writes the new pictures in place of the old;
// look at them before committing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include "platform/core/SettingsStore.h"
#include "platform/render/GlRenderer.h"

namespace {

namespace fs = std::filesystem;
using namespace lip;

constexpr int kReduce = 2;  // reference pictures keep the average of every 2 x 2 pixels
// A reduced pixel differs when its channels differ by more than this in sum; a picture matches while few do.
constexpr int kPixelTolerance = 36;
constexpr double kDifferingShare = 0.004;

struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;  // rows from the top
};

Picture LoadPicture(const fs::path& file) {
    Picture p;
    int n = 0;
    if (unsigned char* data = stbi_load(file.string().c_str(), &p.w, &p.h, &n, 4)) {
        p.rgba.assign(data, data + static_cast<size_t>(p.w) * p.h * 4);
        stbi_image_free(data);
    }
    return p;
}

// Block averages, so one pixel of drift along an edge counts for little.
Picture Reduce(const Picture& full) {
    Picture r;
    r.w = full.w / kReduce;
    r.h = full.h / kReduce;
    r.rgba.resize(static_cast<size_t>(r.w) * r.h * 4);
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x)
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int dy = 0; dy < kReduce; ++dy)
                    for (int dx = 0; dx < kReduce; ++dx)
                        sum += full.rgba[(static_cast<size_t>(y * kReduce + dy) * full.w + x * kReduce + dx) * 4 + c];
                r.rgba[(static_cast<size_t>(y) * r.w + x) * 4 + c] =
                    static_cast<unsigned char>(sum / (kReduce * kReduce));
            }
    return r;
}

int DifferingPixels(const Picture& a, const Picture& b) {
    int n = 0;
    for (size_t i = 0; i + 3 < a.rgba.size(); i += 4) {
        int d = 0;
        for (int c = 0; c < 3; ++c) d += std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c]));
        n += d > kPixelTolerance;
    }
    return n;
}

bool WriteTopDownPng(const fs::path& file, const Picture& p) {
    // WritePng takes rows from the bottom, as GL gives them.
    std::vector<uint8_t> bottomUp(p.rgba.size());
    const size_t row = static_cast<size_t>(p.w) * 4;
    for (int y = 0; y < p.h; ++y)
        std::copy_n(&p.rgba[static_cast<size_t>(y) * row], row, &bottomUp[static_cast<size_t>(p.h - 1 - y) * row]);
    return GlRenderer::WritePng(file, p.w, p.h, bottomUp);
}

struct Moment {
    const char* name;
    int level;   // the level the saved progress starts at
    int frames;  // the frame written, counted from start-up
    const char* picture = nullptr;  // the reference, when not the moment's own
    const char* env = "";           // set for the run
};
void PrintTo(const Moment& m, std::ostream* os) { *os << m.name; }

// Frames found by playing the seed below: the run just started, the line passing the first machine (a shade
// machine on level 1), the face taking the carried lipsticks (level 3), and level 1's complete page. The renderer
// points its instance attributes one way where the context has vertex-attribute bindings and another where it has
// not; Mesa's overrides take them away (a 3.3 context without the extension), so both ways must give one picture.
const Moment kMoments[] = {
    {"level_start", 1, 510},
    {"machine_hit", 1, 700},
    {"face_end", 3, 3400},
    {"level_complete", 1, 3420},
    {"machine_hit_without_attrib_binding", 1, 700, "machine_hit",
     "MESA_GL_VERSION_OVERRIDE=3.3 MESA_EXTENSION_OVERRIDE=-GL_ARB_vertex_attrib_binding "},
};

class LookScreenshotTest : public ::testing::TestWithParam<Moment> {
protected:
    void SetUp() override {
        if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
        dir = fs::path(testing::TempDir()) / ("lipstick-look-" + std::string(GetParam().name) + "-" +
                                              std::to_string(::getpid()));
        fs::create_directories(dir / "user");
    }
    void TearDown() override {
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }
    fs::path dir;
};

TEST_P(LookScreenshotTest, MatchesItsReferencePicture) {
    const Moment& m = GetParam();
    SettingsStore::OpenFile(dir / "user" / "settings.db")->SetInt("Level", m.level);
    fs::path png = dir / (std::string(m.name) + ".png");
    // No ads: an ad's countdown would cover the moment.
    std::string cmd = "ASAN_OPTIONS=detect_leaks=0 " + std::string(m.env) +
                      "xvfb-run -a -s '-screen 0 1280x1024x24' " + std::string(LIPSTICK_EXE) +
                      " --nosound --autoplay --seed 7 --msaa 4 --ads fill=0,latency=0 --width 270 --height 480" +
                      " --user-dir " + (dir / "user").string() + " --frames " + std::to_string(m.frames) +
                      " --screenshot " + png.string() + " >/dev/null 2>&1";
    // Parallel runs can race for a display number, so a failed start is tried again.
    for (int attempt = 0; attempt < 3 && std::system(cmd.c_str()) != 0; ++attempt) {}
    Picture shot = LoadPicture(png);
    ASSERT_EQ(shot.w, 270) << "no screenshot from: " << cmd;
    ASSERT_EQ(shot.h, 480);
    Picture reduced = Reduce(shot);

    const fs::path reference = fs::path(LIPSTICK_SOURCE_DIR) / "tests" / "window" / "reference" /
                               (std::string(m.picture ? m.picture : m.name) + ".png");
    if (std::getenv("LIPSTICK_UPDATE_REFERENCES")) {
        if (m.picture) GTEST_SKIP() << "compares with another moment's picture";
        ASSERT_TRUE(WriteTopDownPng(reference, reduced));
        GTEST_SKIP() << "wrote " << reference;
    }
    Picture expected = LoadPicture(reference);
    ASSERT_EQ(expected.w, reduced.w) << "missing or wrong-sized reference " << reference;
    ASSERT_EQ(expected.h, reduced.h);
    const int differing = DifferingPixels(reduced, expected);
    const int allowed = static_cast<int>(kDifferingShare * reduced.w * reduced.h);
    if (differing > allowed) {
        fs::path kept = fs::path(testing::TempDir()) / ("lipstick-look-" + std::string(m.name) + "-actual.png");
        WriteTopDownPng(kept, reduced);
        ADD_FAILURE() << differing << " of " << reduced.w * reduced.h << " pixels differ from " << reference
                      << " (at most " << allowed << " may); this run's picture is " << kept;
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, LookScreenshotTest, ::testing::ValuesIn(kMoments),
                         [](const ::testing::TestParamInfo<Moment>& i) { return std::string(i.param.name); });

}  // namespace
