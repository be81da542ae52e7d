// Hostile files through every loader of outside data. A row passes when the loader either loads cleanly or
// reports a clear error naming the file, and the process survives. Time bound: each row runs in well under a
// second in the default build (the whole table in about 10 s, about 20 s under the sanitizers). Before
// the reader and the builder were mended the 200,000-member rows took tens of seconds, a descending input script
// over a minute, and the deep rows overflowed the stack. A row that hangs is caught by ctest's timeout.
#include <gtest/gtest.h>

#include <functional>

#include "platform/assets/Assets.h"
#include "platform/assets/Material.h"
#include "platform/core/JsonReader.h"
#include "platform/input/InputScript.h"
#include "platform/motion/AnimatorController.h"
#include "services/VexoSettings.h"
#include "support/Harness.h"

using namespace lip;
using lip::test::Harness;

namespace {

// n must not be negative, as the reserve would then ask for an enormous size.
std::string Repeat(const std::string& s, int n) {
    std::string out;
    out.reserve(s.size() * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// ManyMembers(3) gives {"m0":0,"m1":1,"m2":2}; the keys all differ, so no member replaces another.
std::string ManyMembers(int n) {
    std::string s = "{";
    for (int i = 0; i < n; ++i) s += (i ? ",\"m" : "\"m") + std::to_string(i) + "\":" + std::to_string(i);
    return s + "}";
}

// Makes a chain of levels + 1 objects, each the only child of the one above. The JSON nests two
// deep per level plus three around them: 300 levels make 603, 20,000 make 40,003.
std::string DeepChildren(int levels) {
    return R"({"objects": [)" + Repeat(R"({"name": "N", "children": [)", levels) + R"({"name": "Leaf"})" +
           Repeat("]}", levels) + "]}";
}

// Both may be filled: a scene can load in part and still log errors, and that counts as a pass.
struct Outcome {
    bool loaded = false;
    std::vector<std::string> errors;  // returned, or logged as errors
};

// One way in for outside data. The load function gets a new harness on the row's own folder, runs
// the loader and turns its way of reporting, a log line or a returned text, into an Outcome.
struct Loader {
    const char* name;
    const char* relativePath;  // under the asset folder; empty: the text is not a file
    // The file with a hostile value put where the loader reads a value ("@").
    const char* shape;
    std::function<Outcome(Harness&, const std::filesystem::path& dir, const std::filesystem::path& file,
                          const std::string& text)>
        load;
};

// Warnings are left out, so a loader that only warns has not reported an error.
std::vector<std::string> ErrorLines(const LogCapture& log) {
    std::vector<std::string> out;
    for (auto& l : log.Lines())
        if (l.level == LogLevel::Error) out.push_back(l.text);
    return out;
}

// Order matters: the test below takes entries 0 and 1 as the scene and the template. Each shape
// holds one @, which the payload replaces.
const std::vector<Loader>& Loaders() {
    static const std::vector<Loader> loaders = {
        {"scene", "scenes/Hostile.json",
         R"({"name": "Hostile", "objects": [{"name": "A", "components": [{"type": "Camera", "fieldOfView": @}]}]})",
         [](Harness& h, auto&, auto& file, auto&) { return Outcome{h.LoadSceneFile(file), ErrorLines(h.log())}; }},
        {"template", "templates/Hostile.json",
         R"({"objects": [{"name": "T", "components": [{"type": "Camera", "fieldOfView": @}]}]})",
         [](Harness& h, auto&, auto& file, auto&) {
             // The template is reached through a scene that uses it, so success needs both the
             // scene to load and the template's object T to be in the world.
             bool loaded = h.LoadSceneText(R"({"objects": [{"template": "Hostile"}]})");
             Outcome o{loaded && h.world().Find("T") != nullptr, ErrorLines(h.log())};
             auto checked = h.engine().scenes().Check(file, true);
             o.errors.insert(o.errors.end(), checked.begin(), checked.end());
             return o;
         }},
        {"material", "materials/Hostile.json", R"({"shader": "Lit", "floats": {"_Glossiness": @}})",
         [](Harness& h, auto&, auto& file, auto&) {
             return Outcome{Assets::ReadMaterialFile("Hostile", file) != nullptr, ErrorLines(h.log())};
         }},
        {"animator", "animators/Hostile.json",
         R"({"parameters": [{"name": "P", "type": "Float", "default": @}], "states": [{"name": "Idle"}]})",
         [](Harness& h, auto&, auto& file, auto&) {
             return Outcome{AnimatorController::ReadFile(file) != nullptr, ErrorLines(h.log())};
         }},
        {"scene list", "scenes/scenes.json", R"({"scenes": ["Hostile", @]})",
         [](Harness& h, auto& dir, auto&, auto&) {
             // CheckAll works on the folder, so this row reads the list that Run has just written
             // over the one from FreshDir.
             SceneLibrary library(h.world(), dir);
             auto errors = library.CheckAll();
             return Outcome{errors.empty(), errors};
         }},
        {"input script", "run.json", R"({"events": [{"frame": 3, "pointer": "down", "x": @, "y": 10}]})",
         [](Harness&, auto&, auto& file, auto&) {
             std::string error;
             bool loaded = InputScript::Load(file, &error).has_value();
             return Outcome{loaded, error.empty() ? std::vector<std::string>{} : std::vector<std::string>{error}};
         }},
        {"settings answer", "", R"({"delayInAds": @, "adsVisibility": "1"})",
         [](Harness&, auto&, auto&, const std::string& text) {
             // The answer is handed over as text; there is no file and so no file name to look for
             // in the error.
             VexoBasicGameSettings settings;
             std::string error;
             bool loaded = VexoSettings::ParseAnswer(R"({"basicSettings":)", text, settings, &error);
             return Outcome{loaded, error.empty() ? std::vector<std::string>{} : std::vector<std::string>{error}};
         }},
    };
    return loaders;
}

struct Payload {
    const char* name;
    std::string value;  // goes in place of "@"
};

const std::vector<Payload>& Payloads() {
    // 1e400 is beyond the range of a double, and 184467440737095516160 is ten times 2^64. The raw
    // NUL needs its length of 5 spelled out, or the string would stop at the NUL. The literal with
    // the two non-UTF-8 bytes is split because the b after them would otherwise be read as another
    // hex digit.
    static const std::vector<Payload> payloads = {
        {"a number that overflows", "1e400"},
        {"a huge negative exponent", "-1e-400"},
        {"an integer beyond 64 bits", "184467440737095516160"},
        {"arrays 20,000 deep", Repeat("[", 20000) + Repeat("]", 20000)},
        {"objects 20,000 deep", Repeat("{\"a\":", 20000) + "1" + Repeat("}", 20000)},
        {"200,000 members", ManyMembers(200000)},
        {"200,000 repeats of one key", "{" + Repeat("\"k\":1,", 199999) + "\"k\":2}"},
        {"a byte that is not UTF-8", "\"a\xff\xfe" "b\""},
        {"a raw NUL", std::string("\"a\0b\"", 5)},
        {"an escaped NUL", "\"a\\u0000b\""},
        {"a lone surrogate", "\"\\ud800\""},
        {"truncated", "[1, 2"},
    };
    return payloads;
}

struct HostileFiles : ::testing::Test {
    std::filesystem::path root;
    int nextDir = 0;
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's folders.
        root = std::filesystem::temp_directory_path() / ("lipstick-hostile-" + std::to_string(::getpid()));
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    // A fresh asset folder per row, so one row's file never shows up in another's check.
    std::filesystem::path FreshDir() {
        auto dir = root / std::to_string(nextDir++);
        for (const char* sub : {"scenes", "templates", "materials", "animators"})
            std::filesystem::create_directories(dir / sub);
        // Valid files under the names the tables use: the scene list row refers to Hostile, which
        // must exist so that only the payload can be wrong. Run then writes its own text over the
        // file under test.
        std::ofstream(dir / "scenes/Hostile.json") << R"({"name": "Hostile", "objects": []})";
        std::ofstream(dir / "scenes/scenes.json") << R"({"scenes": ["Hostile"]})";
        return dir;
    }

    void Run(const Loader& loader, const std::string& what, const std::string& text) {
        SCOPED_TRACE(std::string(loader.name) + " with " + what);
        auto dir = FreshDir();
        std::filesystem::path file;
        if (*loader.relativePath) {
            file = dir / loader.relativePath;
            // Binary mode keeps the payload's bytes as they are. The stream closes at the end of
            // the statement, so the file is complete before the harness starts.
            std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        }
        EngineOptions options;
        options.assetDir = dir;
        Harness h(options);
        Outcome o = loader.load(h, dir, file, text);
        EXPECT_TRUE(o.loaded || !o.errors.empty()) << "neither a load nor an error";
        for (auto& e : o.errors) {
            EXPECT_FALSE(e.empty());
            // The settings row has no file, so its errors are checked only for not being empty.
            if (!file.empty()) {
                EXPECT_NE(e.find(file.string()), std::string::npos) << "the error names the file: " << e;
            }
        }
    }
};

TEST_F(HostileFiles, EveryLoaderGivesAClearErrorOrACleanLoad) {
    for (const Loader& loader : Loaders())
        for (const Payload& p : Payloads()) {
            std::string text = loader.shape;
            // With the scene shape and 1e400 the text reads "fieldOfView": 1e400 inside an
            // otherwise valid scene. A shape without an @ would make replace throw.
            text.replace(text.find('@'), 1, p.value);
            Run(loader, p.name, text);
        }
    // Hostile shapes of the files themselves.
    for (const Loader& loader : Loaders()) {
        Run(loader, "nothing", "");
        Run(loader, "a bare number that overflows", "1e400");
        Run(loader, "200,000 members at the top", ManyMembers(200000));
    }
    const Loader& scene = Loaders()[0];
    const Loader& templ = Loaders()[1];
    for (const Loader* l : {&scene, &templ}) {
        // 20,000 levels meet the reader's limit on JSON depth; 300 pass it and meet the limit on
        // children instead.
        Run(*l, "children 20,000 deep", DeepChildren(20000));
        Run(*l, "children 300 deep", DeepChildren(300));
        // substr(1) drops the opening brace, so the 200,000 members join the object that already
        // has a name, and the closing brace still fits.
        Run(*l, "an object with 200,000 members",
            R"({"objects": [{"name": "T", )" + ManyMembers(200000).substr(1) + "]}");
    }
}

TEST_F(HostileFiles, OverflowAndDepthErrorsSayWhatIsWrong) {
    struct Case {
        const char* what;
        std::string text;
        const char* expected;
    } cases[] = {
        {"overflow", R"({"objects": [{"name": "A", "transform": {"position": [1e400, 0, 0]}}]})", "number overflow"},
        {"deep JSON", DeepChildren(20000), "nested deeper than 1024 levels"},
        {"deep objects", DeepChildren(300), "children nest deeper than 256 levels"},
    };
    for (auto& c : cases) {
        Harness h;
        auto file = h.WriteTemp("hostile.json", c.text);
        auto errors = h.engine().scenes().Check(file, false);
        std::string all;
        for (auto& e : errors) all += e + "\n";
        EXPECT_NE(all.find(c.expected), std::string::npos) << c.what << ":\n" << all;
    }

    // A tree past the limit loads down to it; the game goes on with what is there.
    Harness h;
    // The load still succeeds, and the whole overlong chain gives one error.
    ASSERT_TRUE(h.LoadSceneText(DeepChildren(300)));
    EXPECT_EQ(h.log().Count(LogLevel::Error, "children nest deeper than 256 levels"), 1);
    // The chain has 301 objects; the walk down the first children counts the root as 1 and ends at
    // 256, so the lowest 45 were left out.
    int depth = 0;
    for (Transform* t = h.world().activeScene().rootObjects().at(0)->transform(); t;
         t = t->children().empty() ? nullptr : t->children()[0])
        ++depth;
    EXPECT_EQ(depth, 256);
}

TEST(JsonReader, KeepsMemberOrderAndLetsARepeatedKeyReplaceTheEarlierInPlace) {
    // Below and above the size where the reader starts indexing keys.
    for (int members : {3, 40}) {
        std::string text = "{";
        // For 3 members the keys are k3, k2, k1, then k2 again and nested, which makes 4 members
        // once the repeat is merged. They count down so that an alphabetical order would show.
        for (int i = members; i > 0; --i) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
        text += "\"k2\": \"again\", \"nested\": {\"b\": 1, \"a\": [true, null, 2.5, -7, 18446744073709551615]}}";
        std::string error;
        auto doc = ParseJsonText(text, &error);
        ASSERT_TRUE(doc) << error;
        ASSERT_EQ(doc->size(), static_cast<size_t>(members + 1));
        auto it = doc->begin();
        EXPECT_EQ(it.key(), "k" + std::to_string(members));
        EXPECT_EQ((*doc)["k2"], "again");
        // nested is last, so the entry before it must be k1; had the repeat moved k2 to the end,
        // k2 would be here.
        EXPECT_EQ(std::prev(doc->end(), 2).key(), "k1") << "the repeat keeps the first one's place";
        EXPECT_EQ(doc->back().begin().key(), "b");
        EXPECT_EQ(*doc, Json::parse(text)) << "the same value as the library's own parser";
    }
    std::string error;
    EXPECT_FALSE(ParseJsonText("{\"a\": 1} trailing", &error));
    EXPECT_NE(error.find("not valid JSON"), std::string::npos);
}

TEST(InputScriptOrder, ADescendingFileLoadsSortedAndKeepsTheOrderWithinAFrame) {
    // 200,000 events, two per frame, frames counting down; within a frame a down comes before a move.
    constexpr int kFrames = 100000;
    std::string text = R"({"events": [)";
    // Highest frame first, so sorting has to turn the whole list around while keeping each pair as
    // it stands.
    for (int f = kFrames; f >= 1; --f) {
        text += R"({"frame": )" + std::to_string(f) + R"(, "pointer": "down", "x": 1, "y": 2},)";
        text += R"({"frame": )" + std::to_string(f) + R"(, "pointer": "move", "x": 3, "y": 4})";
        text += f > 1 ? "," : "]}";
    }
    std::string error;
    auto script = InputScript::Parse(text, "descending.json", &error);
    ASSERT_TRUE(script) << error;
    const auto& events = script->events();
    ASSERT_EQ(events.size(), 2u * kFrames);
    for (size_t i = 0; i < events.size(); ++i) {
        // Events 0 and 1 belong to frame 1, and 199,998 and 199,999 to frame 100,000. Even places
        // are downs; a sort that did not keep equal frames in their file order could swap them.
        ASSERT_EQ(events[i].frame, static_cast<int64_t>(i / 2 + 1));
        ASSERT_EQ(events[i].kind, i % 2 ? InputScriptEvent::Kind::PointerMove : InputScriptEvent::Kind::PointerDown);
    }
}

}  // namespace
