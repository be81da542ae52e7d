#pragma once
// Runs the game from parsed flags: headless or, when the window layer is built in, in a window.
#include "platform/CommandLine.h"

namespace lip {

// Returns the process exit code.
int RunApp(const RunOptions& options);

}  // namespace lip
