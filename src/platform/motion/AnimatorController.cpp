#include "platform/motion/AnimatorController.h"

#include <fstream>
#include <map>
#include <sstream>

#include "platform/core/Log.h"

namespace lip {

std::shared_ptr<const AnimatorController> AnimatorController::LoadFile(const std::filesystem::path& file) {
    static std::map<std::filesystem::path, std::shared_ptr<const AnimatorController>> cache;
    if (auto it = cache.find(file); it != cache.end()) return it->second;

    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log::Error("animator controller " + file.string() + ": cannot be opened");
        return nullptr;
    }
    std::stringstream text;
    text << in.rdbuf();
    Json json = Json::parse(text.str(), nullptr, false);
    if (json.is_discarded()) {
        Log::Error("animator controller " + file.string() + ": not valid JSON");
        return nullptr;
    }
    auto controller = std::make_shared<AnimatorController>();
    LoadContext ctx;
    ctx.file = file.string();
    if (!FieldCodec<AnimatorController>::Read(json, *controller, ctx)) {
        for (const auto& e : ctx.errors) Log::Error("animator controller " + e);
        if (ctx.errors.empty()) Log::Error("animator controller " + file.string() + ": could not be read");
        return nullptr;
    }
    cache[file] = controller;
    return controller;
}

}  // namespace lip
