#pragma once
// The documented JSON picture of a running game, written by --dump (docs/state-dump.md).
#include <vector>

#include "platform/core/FieldCodec.h"
#include "platform/core/Log.h"

namespace lip {

class Engine;
class GameObject;

Json DumpObject(const GameObject* go);
Json DumpState(Engine& engine, const std::vector<LogLine>& log);

}  // namespace lip
