/*
 * Turns a controller JSON file into a shared, read-only AnimatorController. LoadFile answers from
 * a cache that lives as long as the process and falls back on ReadFile, which parses the JSON and
 * has the field codec fill the object. A failure at either stage is logged and comes back as null.
 */
#include "platform/motion/AnimatorController.h"

#include <map>

#include "platform/core/JsonReader.h"
#include "platform/core/Log.h"

namespace lip {

std::shared_ptr<const AnimatorController> AnimatorController::LoadFile(const std::filesystem::path& file) {
    // Keyed by the path as written, so two spellings of one file are two entries.
    static std::map<std::filesystem::path, std::shared_ptr<const AnimatorController>> cache;
    if (auto it = cache.find(file); it != cache.end()) return it->second;
    auto controller = ReadFile(file);
    // Failures are not kept, so the next call tries the file again.
    if (controller) cache[file] = controller;
    return controller;
}

std::shared_ptr<const AnimatorController> AnimatorController::ReadFile(const std::filesystem::path& file) {
    std::string error;
    JsonReadLimits limits;
    limits.maxBytes = 16u << 20;
    auto json = ReadJsonFile(file, &error, limits);
    if (!json) {
        Log::Error("animator controller " + error);
        return nullptr;
    }
    auto controller = std::make_shared<AnimatorController>();
    LoadContext ctx;
    ctx.file = file.string();
    if (!FieldCodec<AnimatorController>::Read(*json, *controller, ctx)) {
        for (const auto& e : ctx.errors) Log::Error("animator controller " + e);
        if (ctx.errors.empty()) Log::Error("animator controller " + file.string() + ": could not be read");
        return nullptr;
    }
    return controller;
}

}  // namespace lip
