// Feeds arbitrary bytes to the loaders of outside data: scene and template files and input scripts.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/InputScript.h"
#include "platform/scene/SceneLibrary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static lip::Engine* engine = [] {
        lip::Log::SetEchoToStderr(false);
        return new lip::Engine();
    }();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    engine->scenes().CheckText(text, "fuzz.json", size % 2 == 0);
    lip::InputScript::Parse(text, "fuzz.json", nullptr);
    return 0;
}
