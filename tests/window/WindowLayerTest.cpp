// The window layer's CPU side, with no display or sound device: text layout, the device mixer's mixing, the GUI
// facade outside a pass and the window flags.
#include <gtest/gtest.h>

#include <filesystem>
#include <cmath>
#include <cstdio>
#include <string>
#include <tuple>
#include <utility>
#include <sys/wait.h>
#include <fstream>
#include <iterator>

#include "platform/app/CommandLine.h"
#include "platform/app/Window.h"
#include "platform/assets/Assets.h"
#include "platform/assets/AudioClip.h"
#include "platform/assets/UiFont.h"
#include "platform/audio/SdlAudioMixer.h"
#include "platform/core/Log.h"
#include "platform/ui/Gui.h"

namespace lip {
namespace {

const std::filesystem::path kFont = std::filesystem::path(LIPSTICK_ASSET_DIR) / "fonts" / "DejaVuSans.ttf";

// Checks positions against a box starting at x 100 and 600 wide, with the baseline at y 500. The
// last Layout argument is the alignment: 0 puts the text at the left edge, 1 at the right.
TEST(UiFontTest, ShippedFontLaysOutAlignedLinesInsideTheirBox) {
    UiFont font;
    ASSERT_TRUE(font.Load(kFont));
    ASSERT_TRUE(font.atlas());
    EXPECT_EQ(font.atlas()->format(), TextureFormat::Alpha8);

    const float size = 40, width = 600;
    auto left = font.Layout("Hi", size, {100, 500}, width, 0.0f);
    auto right = font.Layout("Hi", size, {100, 500}, width, 1.0f);
    // Layout returns one quad for each visible character, so "Hi" must give exactly two.
    ASSERT_EQ(left.size(), 2u);
    ASSERT_EQ(right.size(), 2u);
    // Glyphs carry their own side margins, so the edges may be off by a fifth of the size, 8 units
    // at size 40. The right edge is expected near 100 + 600 = 700.
    EXPECT_NEAR(left[0].screen.x, 100, size * 0.2f);
    EXPECT_NEAR(right[1].screen.xMax(), 700, size * 0.2f);
    // Capitals stand on the baseline and rise about 0.7 of the size above it.
    EXPECT_NEAR(left[0].screen.yMin(), 500, 1.5f);
    // At size 40 the top of the H should be near 500 + 29.2, give or take 4.
    EXPECT_NEAR(left[0].screen.yMax(), 500 + size * 0.73f, size * 0.1f);

    // A second line goes below the first; a space takes room but no quad.
    auto two = font.Layout("A B\nC", size, {0, 500}, width, 0.0f);
    // Three quads for A, B and C: neither the space nor the line break makes one, so index 2 is
    // the C on the second line.
    ASSERT_EQ(two.size(), 3u);
    // Screen y grows upwards, so the next line's baseline is one line height less, not more.
    EXPECT_NEAR(two[2].screen.yMin(), 500 - font.LineHeight(size), 1.5f);
    EXPECT_GT(two[1].screen.x, two[0].screen.xMax() + size * 0.15f);
    EXPECT_GT(font.MeasureLine("WWW", size), font.MeasureLine("iii", size));
}

TEST(UiFontTest, DecodesLatinOneAndMarksWhatTheAtlasLacks) {
    // The two bytes C3 A9 decode to the single code 0xE9. The literal is split before "b" because
    // b is a hex digit, and the escape would otherwise swallow it.
    EXPECT_EQ(UiFont::Decode("a\xC3\xA9" "b"), (std::vector<int>{'a', 0xE9, 'b'}));
    // The whole three-byte sequence becomes one question mark, not one for each byte, and decoding
    // picks up again at the character after it.
    EXPECT_EQ(UiFont::Decode("\xE2\x82\xAC!"), (std::vector<int>{'?', '!'}));  // euro sign: 3 bytes, not in Latin-1
    EXPECT_EQ(UiFont::Decode("\xC3"), (std::vector<int>{'?'}));                // cut-off sequence
}

TEST(UiFontTest, BrokenFontFileIsReportedAndLaysOutNothing) {
    auto file = std::filesystem::path(testing::TempDir()) / "broken.ttf";
    std::ofstream(file) << "not a font at all";
    // The capture has to exist before the loads, since their log lines are what the end of the
    // test looks for.
    LogCapture log;
    UiFont font;
    EXPECT_FALSE(font.Load(file));
    EXPECT_FALSE(font.Load(file.string() + ".missing"));
    // A font whose loads have failed must still accept Layout and return no quads.
    EXPECT_TRUE(font.Layout("text", 20, {0, 0}, 100, 0).empty());
    EXPECT_TRUE(log.Contains("not a readable TrueType file"));
    EXPECT_TRUE(log.Contains("not found"));
}

// Mixes into a buffer of interleaved stereo, two floats to a frame. It is filled with 99
// beforehand, a value far outside the sample range, so any sample Mix leaves unwritten shows up in
// the checks.
std::vector<float> MixFrames(SdlAudioMixer& m, int frames) {
    std::vector<float> out(static_cast<size_t>(frames) * 2, 99.0f);
    m.Mix(out.data(), frames);
    return out;
}

TEST(SdlAudioMixerTest, MixesVoicesWithVolumeAndEndsThemAtTheirLength) {
    SdlAudioMixer m;  // never opened: Mix runs as the device callback would
    // Clip a is mono and lasts 100 frames. Clip b is stereo, so its four floats make only two
    // frames, left and right in turn.
    auto a = std::make_shared<AudioClip>("a", 1, 44100, std::vector<float>(100, 0.5f));
    auto b = std::make_shared<AudioClip>("b", 2, 44100, std::vector<float>{0.2f, -0.2f, 0.2f, -0.2f});
    uint64_t va = m.Play(a, 0.5f, false);
    uint64_t vb = m.Play(b, 1.0f, false);
    EXPECT_NE(va, vb);
    auto out = MixFrames(m, 4);
    EXPECT_NEAR(out[0], 0.25f + 0.2f, 1e-5f);   // left: mono on both sides plus b's left
    EXPECT_NEAR(out[1], 0.25f - 0.2f, 1e-5f);   // right
    EXPECT_FALSE(m.IsPlaying(vb)) << "b has only 2 frames";
    EXPECT_TRUE(m.IsPlaying(va));
    // Clip a has 96 of its 100 frames left after the first four. In this buffer frame 50 is
    // therefore still inside it and frame 150 is past its end.
    out = MixFrames(m, 200);
    EXPECT_NEAR(out[2 * 50], 0.25f, 1e-5f);
    EXPECT_EQ(out[2 * 150], 0.0f) << "the buffer past every voice is silence, not left-overs";
    EXPECT_FALSE(m.IsPlaying(va));
}

TEST(SdlAudioMixerTest, LoopsUntilStoppedAndNeverReusesIds) {
    SdlAudioMixer m;
    auto tone = AudioClip::CreateTone("t", 441, 0.01f, 1.0f, 1, 22050);
    uint64_t v = m.Play(tone, 1.0f, true);
    auto out = MixFrames(m, 44100);  // a second at the device rate: many loops of a 10 ms clip
    EXPECT_TRUE(m.IsPlaying(v));
    float peak = 0;
    // The buffer holds 88200 floats, so this looks at the last 100 frames only. That is one full
    // period of 441 Hz at 44100 frames a second, enough to meet the tone's peak if the loop is
    // still sounding.
    for (size_t i = 88000; i < out.size(); ++i) peak = std::max(peak, std::abs(out[i]));
    EXPECT_GT(peak, 0.9f);
    m.SetVolume(v, 0.0f);
    out = MixFrames(m, 100);
    EXPECT_EQ(out[10], 0.0f);
    m.Stop(v);
    EXPECT_FALSE(m.IsPlaying(v));
    EXPECT_EQ(m.activeVoices(), 0);
    // The first voice has been stopped by now, so a larger id shows that its number was not handed
    // out again.
    EXPECT_GT(m.Play(tone, 1.0f, false), v);
    // Nothing to play still gets a fresh id that reads as ended.
    uint64_t none = m.Play(nullptr, 1.0f, false);
    EXPECT_FALSE(m.IsPlaying(none));
}

TEST(SdlAudioMixerTest, LoudVoicesAreClippedNotWrapped) {
    SdlAudioMixer m;
    // Two voices of 0.9 add up to 1.8, which must come out as exactly 1.0.
    auto loud = std::make_shared<AudioClip>("l", 1, 44100, std::vector<float>(10, 0.9f));
    m.Play(loud, 1.0f, false);
    m.Play(loud, 1.0f, false);
    auto out = MixFrames(m, 4);
    EXPECT_EQ(out[0], 1.0f);
}

TEST(SoundAssetsTest, EveryEffectKindAndBothMusicTracksLoadAndAreAudible) {
    for (const char* name : {"click", "sell", "collected", "lossLipstic", "shade", "shape", "fireMachineStart",
                             "fireSound", "decorateStart", "decorate", "girlkiss", "girllaugh", "wowGirl", "success",
                             "music1", "music2"}) {
        auto clip = Assets::LoadAudio(name);
        ASSERT_TRUE(clip) << name << ": run tools/make_sounds.py";
        // The peak catches a file that loads but is silent, and the length one that is cut down to
        // almost nothing.
        float peak = 0;
        for (float s : clip->data()) peak = std::max(peak, std::abs(s));
        EXPECT_GT(peak, 0.3f) << name;
        EXPECT_GT(clip->length(), 0.04f) << name;
    }
    EXPECT_GT(Assets::LoadAudio("music1")->length(), 10.0f);
}

TEST(GuiTest, OutsideAPassLabelsDrawNothingAndButtonsNeverClick) {
    // The precondition for the calls below: with a pass open they would test something else.
    EXPECT_FALSE(Gui::active());
    Gui::Label({0, 0, 100, 20}, "hello");
    EXPECT_FALSE(Gui::Button({0, 0, 100, 20}, "press"));
}

// SDL's own choice of driver, as a player's machine without a display makes it: SDL then falls back to a driver
// that shows nothing, and the game must not run on invisibly.
TEST(WindowFlagsTest, WindowRunWithoutADisplaySaysSoAndExitsWithTwo) {
    auto user = std::filesystem::path(testing::TempDir()) / "lipstick-nodisplay";
    // The variables are removed for the child process alone, so a driver or display set for the
    // test run cannot decide the outcome. Leak detection is off because a leak report would change
    // the exit code being checked.
    std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ASAN_OPTIONS=detect_leaks=0 " +
                      std::string(LIPSTICK_EXE) + " --nosound --frames 1 --user-dir " + user.string() + " 2>&1";
    FILE* pipe = popen(cmd.c_str(), "r");
    ASSERT_TRUE(pipe);
    std::string out;
    char buf[256];
    while (fgets(buf, sizeof buf, pipe)) out += buf;
    // pclose waits for the game and returns a wait status, from which the exit code has to be
    // extracted.
    int status = pclose(pipe);
    EXPECT_EQ(WEXITSTATUS(status), 2) << out;
    EXPECT_NE(out.find("--headless"), std::string::npos) << out;
    std::error_code ec;
    std::filesystem::remove_all(user, ec);
}

// Runs the game through the shell and returns its exit code with stdout and stderr joined, as
// popen reads stdout alone. If the pipe cannot be opened the code is -1, which no exit code can
// equal. The arguments go to the shell unquoted, so a path with spaces would be split.
std::pair<int, std::string> RunGame(const std::string& args) {
    std::string cmd = "ASAN_OPTIONS=detect_leaks=0 " + std::string(LIPSTICK_EXE) + " " + args + " 2>&1";
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return {-1, "cannot start " + cmd};
    std::string out;
    char buf[256];
    while (fgets(buf, sizeof buf, pipe)) out += buf;
    int status = pclose(pipe);
    return {WEXITSTATUS(status), out};
}

TEST(WindowFlagsTest, AssetsFlagPicksTheDataFolder) {
    auto [code, out] = RunGame("--check-scenes --assets " + std::string(LIPSTICK_ASSET_DIR));
    EXPECT_EQ(code, 0) << out;
    const auto empty = std::filesystem::path(testing::TempDir()) / "lipstick-no-assets";
    // The folder must exist and be empty, so that the failure comes from the missing data and not
    // from a missing folder.
    std::filesystem::create_directories(empty);
    std::tie(code, out) = RunGame("--check-scenes --assets " + empty.string());
    EXPECT_EQ(code, 1) << out;
    EXPECT_NE(out.find(empty.string()), std::string::npos) << "the error names the folder it read:\n" << out;
    EXPECT_FALSE(ParseCommandLine({"--assets"}).ok);
    std::filesystem::remove_all(empty);
}

// What a player sees on the console when the maker's service cannot be reached: one line saying so, and nothing
// of the failed request itself; the log file keeps those lines at debug level.
TEST(WindowFlagsTest, AnOfflineStartSaysSoOnceAndKeepsTheDetailsInTheLogFile) {
    const auto user = std::filesystem::path(testing::TempDir()) / "lipstick-offline";
    // Clears what an earlier run left behind, so the log read below belongs to this run.
    std::filesystem::remove_all(user);
    // Nothing is expected to listen on loopback port 1, so the request fails without leaving the
    // machine. The 600 frames give that failure time to be noticed and reported.
    auto [code, out] = RunGame("--headless --frames 600 --user-dir " + user.string() +
                               " --settings-url http://127.0.0.1:1/vexo/mobile/db/");
    ASSERT_EQ(code, 0) << out;
    size_t lines = 0;
    // Counts the occurrences by searching again one character past each hit. A plain find could
    // not tell one line from a repeated one.
    for (size_t at = out.find("offline: playing on default settings"); at != std::string::npos;
         at = out.find("offline: playing on default settings", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << out;
    EXPECT_EQ(out.find("Response:"), std::string::npos) << out;
    EXPECT_EQ(out.find("127.0.0.1"), std::string::npos) << "the failed request reached the console:\n" << out;
    // The game has exited by the time RunGame returns, so the file is no longer being written.
    std::ifstream in(user / "logs" / "lipstick.log");
    const std::string log(std::istreambuf_iterator<char>(in), {});
    EXPECT_NE(log.find("debug: Response:"), std::string::npos) << log;
    EXPECT_NE(log.find("info: offline: playing on default settings"), std::string::npos) << log;
    std::filesystem::remove_all(user);
}

// The requested value is a comma-separated list matched by whole names: "x11,dummy" asks for
// dummy, while "dummyish" does not. An empty request counts like an unset one, and asking for x11
// but getting offscreen still means no display.
TEST(WindowFlagsTest, DriversThatShowNothingCountAsNoDisplayUnlessAskedFor) {
    struct Case {
        const char* current;
        const char* requested;
        bool display;
    } cases[] = {
        {"x11", nullptr, true},
        {"wayland", "wayland", true},
        {"offscreen", nullptr, false},
        {"dummy", nullptr, false},
        {"offscreen", "x11", false},
        {"offscreen", "offscreen", true},
        {"dummy", "x11,dummy", true},
        {"dummy", "dummyish", false},
        {"offscreen", "", false},
    };
    for (const Case& c : cases) {
        // An empty reason means the driver is acceptable; otherwise the text must name the driver
        // in use.
        const std::string why = Window::InvisibleDriverReason(c.current, c.requested);
        EXPECT_EQ(why.empty(), c.display) << c.current << " / " << (c.requested ? c.requested : "(unset)");
        if (!c.display) {
            EXPECT_NE(why.find(c.current), std::string::npos) << why;
        }
    }
}

TEST(WindowFlagsTest, ScreenshotSafeAreaAndSoundFlags) {
    auto r = ParseCommandLine({"--screenshot", "out.png", "--frames", "4", "--safe-area", "88", "--nosound"});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.options.screenshotPath, "out.png");
    EXPECT_EQ(r.options.safeAreaInset, 88);
    EXPECT_TRUE(r.options.noSound);

    struct Bad {
        std::vector<std::string> args;
        const char* message;
    };
    // Covers a missing value, a negative number, a word in place of a number, and two flags that
    // are rejected only in combination, since a headless run has no window to capture.
    for (const Bad& b : {Bad{{"--screenshot"}, "--screenshot needs a path"},
                         Bad{{"--safe-area", "-3"}, "--safe-area needs"},
                         Bad{{"--safe-area", "lots"}, "--safe-area needs"},
                         Bad{{"--headless", "--screenshot", "a.png"}, "needs a window"}}) {
        auto bad = ParseCommandLine(b.args);
        EXPECT_FALSE(bad.ok) << b.args[0];
        // Only a part of the message is compared, so the rest of its wording can change without
        // breaking the test.
        EXPECT_NE(bad.error.find(b.message), std::string::npos) << bad.error;
    }
}

}  // namespace
}  // namespace lip
