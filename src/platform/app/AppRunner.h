#pragma once
// Runs the game from parsed flags: headless or, when the window layer is built in, in a window.
#include <functional>

#include "platform/app/CommandLine.h"

namespace lip {

class Engine;

// Called once the engine, its window and its scripted input are set up, before the start scene loads: where the
// app plugs in what the engine layer cannot know about (the game's autopilot).
using EngineReady = std::function<void(Engine&)>;

// Returns the process exit code.
int RunApp(const RunOptions& options, const EngineReady& onEngineReady = {});

}  // namespace lip
