/*
 * Turns the argument list into a RunOptions, or into a message about the first problem found.
 * ParseCommandLine walks the arguments once from left to right; a flag that needs a value takes
 * the next argument, and range or format checks happen on the spot. Combinations of flags are
 * checked after the walk, so their order does not matter there. The --settings-url value goes
 * through the same check as Application::OpenURL, so both accept the same addresses.
 */
#include "platform/app/CommandLine.h"

#include <charconv>

#include "platform/ads/SimulatedAdNetwork.h"
#include "platform/app/Application.h"

namespace lip {

namespace {
// Accepts s only if the whole of it is one number that fits T. from_chars skips no leading space
// or plus sign and stops at the first character it cannot use, so "12px" yields 12 but leaves p
// short of the end and is refused. With no digits, or a number too large for T, out keeps its old
// value.
template <class T>
bool ParseNumber(const std::string& s, T& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}
}  // namespace

// The defaults named here, such as 540 x 960, are plain text; change them together with
// RunOptions.
std::string UsageText() {
    return "usage: lipstick [flags]\n"
           "  --headless          run with no window and no audio device\n"
           "  --scene NAME        start in scene NAME (default: the first of the scene list)\n"
           "  --scene-file PATH   start in the scene file at PATH\n"
           "  --frames N          stop after N frames (headless runs use a fixed 1/60 s step)\n"
           "  --input FILE        scripted pointer and key events by frame (docs/input-script.md)\n"
           "  --user-dir DIR      where settings, logs and analytics go\n"
           "  --assets DIR        the game data folder (default: assets beside the program, or the installed one)\n"
           "  --seed N            seed for the random generator\n"
           "  --dump PATH         write the final state as JSON to PATH\n"
           "  --check-scenes      validate every scene and template (with --scene-file: that file, the templates it\n"
           "                      uses and what its level needs to be playable); exit non-zero on any error\n"
           "  --describe [json]   print every component type with its fields and methods, as Markdown or JSON\n"
           "  --width N --height N  window size in pixels (default 540 x 960)\n"
           "  --fullscreen --windowed\n"
           "  --nosound           no sound device; sounds play silently\n"
           "  --screenshot PATH   write frame N (--frames N, default 1) as a PNG to PATH and exit\n"
           "  --safe-area N       simulate a notch: N pixels off the top of the safe area\n"
           "  --msaa N            N samples per pixel for smooth edges (default 4 where the driver offers it, none on\n"
           "                      a software rasteriser; 0 off)\n"
           "  --ads fill=F,latency=S  the simulated ad network: chance 0..1 that a load finds an ad, seconds a load takes\n"
           "  --settings-url URL  base address of the game-settings service (docs/settings-service.md)\n"
           "  --autoplay          the game plays itself, level after level (soak tests, demos)\n"
           "  --record FILE       record the session for a replay (docs/record-replay.md)\n"
           "  --replay FILE       play a recorded session back and check it reproduces; exit 1 where it differs\n"
           "  --help, --version\n";
}

// Look at ok before using the options: after a failure they hold whatever was parsed up to the
// error. When a flag is repeated the last one counts, so "--fullscreen --windowed" ends up
// windowed.
ParseResult ParseCommandLine(const std::vector<std::string>& args) {
    ParseResult r;
    auto fail = [&](std::string msg) {
        r.ok = false;
        r.error = std::move(msg);
        return r;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the argument after the flag and moves i onto it, so the loop carries on behind it.
        // A missing or empty value gives false and leaves out and i alone. The word itself is not
        // examined: "-5" arrives as a value and is left to the range checks.
        auto value = [&](std::string& out) -> bool {
            if (i + 1 >= args.size() || args[i + 1].empty()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") r.options.headless = true;
        else if (a == "--help" || a == "-h") r.options.help = true;
        else if (a == "--version") r.options.version = true;
        else if (a == "--check-scenes") r.options.checkScenes = true;
        else if (a == "--describe") {
            r.options.describe = "markdown";
            // The format word is optional, so i moves only when the next argument is exactly one
            // of the two; anything else is read as the next flag.
            if (i + 1 < args.size() && (args[i + 1] == "json" || args[i + 1] == "markdown")) r.options.describe = args[++i];
        }
        else if (a == "--fullscreen") r.options.fullscreen = true;
        else if (a == "--windowed") r.options.fullscreen = false;
        else if (a == "--nosound") r.options.noSound = true;
        else if (a == "--autoplay") r.options.autoplay = true;
        else if (a == "--scene") {
            if (!value(r.options.scene)) return fail("--scene needs a scene name");
        } else if (a == "--scene-file") {
            if (!value(r.options.sceneFile)) return fail("--scene-file needs a path");
        } else if (a == "--input") {
            if (!value(r.options.inputFile)) return fail("--input needs a file");
        } else if (a == "--user-dir") {
            if (!value(r.options.userDir)) return fail("--user-dir needs a folder");
        } else if (a == "--assets") {
            // Goes through v because value fills a std::string and assetDir is a filesystem path.
            if (!value(v)) return fail("--assets needs a folder");
            r.options.assetDir = v;
        } else if (a == "--dump") {
            if (!value(r.options.dumpPath)) return fail("--dump needs a path");
        } else if (a == "--record") {
            if (!value(r.options.recordPath)) return fail("--record needs a file");
        } else if (a == "--replay") {
            if (!value(r.options.replayPath)) return fail("--replay needs a file");
        } else if (a == "--screenshot") {
            if (!value(r.options.screenshotPath)) return fail("--screenshot needs a path");
        } else if (a == "--safe-area") {
            // The order of the tests matters: v is filled only once value succeeds, and the range
            // test needs a parsed number. Both ends are included, so 4096 passes and 4097 does
            // not.
            if (!value(v) || !ParseNumber(v, r.options.safeAreaInset) || r.options.safeAreaInset < 0 ||
                r.options.safeAreaInset > 4096)
                return fail("--safe-area needs an inset in pixels from 0 to 4096");
        } else if (a == "--msaa") {
            if (!value(v) || !ParseNumber(v, r.options.msaa) || r.options.msaa < 0 || r.options.msaa > 16)
                return fail("--msaa needs a sample count from 0 to 16");
        } else if (a == "--ads") {
            std::string why;
            // Parsed only to report a bad setting at once; ads is then dropped and the options
            // keep the text.
            AdNetworkSettings ads;
            if (!value(r.options.adSettings)) return fail("--ads needs fill=F,latency=S");
            if (!SimulatedAdNetwork::ParseSettings(r.options.adSettings, ads, &why)) return fail("--ads: " + why);
        } else if (a == "--settings-url") {
            if (!value(r.options.settingsUrl)) return fail("--settings-url needs a URL");
            if (std::string why = Application::CheckUrl(r.options.settingsUrl); !why.empty())
                return fail("--settings-url: " + why);
        } else if (a == "--frames") {
            // Refusing negative counts keeps the default of -1 distinct as "run until quit"; 0 is
            // a real count.
            if (!value(v) || !ParseNumber(v, r.options.frames) || r.options.frames < 0)
                return fail("--frames needs a whole number of frames, 0 or more");
        } else if (a == "--seed") {
            // The unsigned 32-bit type makes from_chars refuse both "-1" and 4294967296. Storing
            // the result in the optional keeps an explicit seed of 0 apart from no seed.
            uint32_t seed;
            if (!value(v) || !ParseNumber(v, seed)) return fail("--seed needs a whole number from 0 to 4294967295");
            r.options.seed = seed;
        } else if (a == "--width" || a == "--height") {
            // Both sizes share one check; the conditional at the end picks the field to assign.
            int n;
            if (!value(v) || !ParseNumber(v, n) || n < 64 || n > 16384)
                return fail(a + " needs a size in pixels from 64 to 16384");
            (a == "--width" ? r.options.width : r.options.height) = n;
        } else {
            return fail("unknown flag: " + a);
        }
    }
    if (!r.options.scene.empty() && !r.options.sceneFile.empty()) return fail("give either --scene or --scene-file, not both");
    if (!r.options.screenshotPath.empty() && r.options.headless) return fail("--screenshot needs a window; drop --headless");
    if (!r.options.replayPath.empty()) {
        // The first entry found set is the one named in the message. The tests look at values:
        // --seed 0 is refused because the optional is filled, while --safe-area 0 equals the
        // default and passes. Flags that are not listed, such as --frames and --headless, may
        // accompany --replay.
        const RunOptions& o = r.options;
        // A replay takes all of these from its recording; a second source could only make it differ.
        for (auto [given, flag] : {std::pair{!o.recordPath.empty(), "--record"}, {!o.inputFile.empty(), "--input"},
                                   {o.autoplay, "--autoplay"}, {!o.scene.empty(), "--scene"},
                                   {!o.sceneFile.empty(), "--scene-file"}, {o.seed.has_value(), "--seed"},
                                   {!o.adSettings.empty(), "--ads"}, {!o.settingsUrl.empty(), "--settings-url"},
                                   {!o.userDir.empty(), "--user-dir"}, {o.safeAreaInset > 0, "--safe-area"}})
            if (given) return fail(std::string("--replay takes what ") + flag + " sets from the recording; drop " + flag);
    }
    return r;
}

}  // namespace lip
