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
// The dump as --dump writes it. Stored strings and log lines may hold any bytes; each byte that is not part of
// valid UTF-8 is written as U+FFFD, so the file is always JSON.
std::string StateDumpText(const Json& dump);

}  // namespace lip
