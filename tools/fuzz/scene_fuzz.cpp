// Feeds arbitrary bytes to the loaders of outside data the way the game reads them: from a file, through the
// shared reader, the object builder (template instances included) and the field readers, for scenes, templates,
// materials and animator controllers; and to the input script loader.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "platform/assets/Assets.h"
#include "platform/assets/Material.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/InputScript.h"
#include "platform/motion/AnimatorController.h"
#include "platform/scene/SceneLibrary.h"

namespace fs = std::filesystem;

namespace {

// A scratch asset folder: the shipped templates, so inputs can instance them, and one slot per loader.
struct Bench {
    fs::path dir;
    lip::Engine* engine = nullptr;

    Bench() {
        lip::Log::SetEchoToStderr(false);
        dir = fs::temp_directory_path() / ("lipstick-scene-fuzz-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        for (const char* sub : {"scenes", "templates", "materials", "animators"}) fs::create_directories(dir / sub);
        std::error_code ec;
        fs::copy(fs::path(LIPSTICK_ASSET_DIR) / "templates", dir / "templates", fs::copy_options::overwrite_existing, ec);
        std::ofstream(dir / "scenes" / "scenes.json") << R"({"scenes": ["Fuzz"]})";
        lip::EngineOptions options;
        options.assetDir = dir;
        engine = new lip::Engine(options);
    }
    fs::path Put(const char* sub, const uint8_t* data, size_t size) {
        fs::path file = dir / sub / "Fuzz.json";
        std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                      static_cast<std::streamsize>(size));
        return file;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Bench bench;
    lip::SceneLibrary& scenes = bench.engine->scenes();

    // A level load reads and parses the file first; the builder then makes every object inert, as a level load
    // does before waking them.
    fs::path sceneFile = bench.Put("scenes", data, size);
    if (auto parsed = scenes.Parse(sceneFile)) scenes.CheckDocument(parsed->doc, sceneFile.string(), false);

    // The same bytes as a template, instanced the way level files instance templates.
    bench.Put("templates", data, size);
    scenes.CheckText(R"({"objects": [{"template": "Fuzz", "name": "Instance", "overrides": [],
                        "children": [{"template": "Fuzz"}]}]})",
                     "instance.json", false);

    lip::Assets::ReadMaterialFile("Fuzz", bench.Put("materials", data, size));
    lip::AnimatorController::ReadFile(bench.Put("animators", data, size));
    lip::InputScript::Load(sceneFile, nullptr);
    return 0;
}
