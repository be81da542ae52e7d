#pragma once
// What the window probes share: a frame as the game's window loop runs it, mouse buttons queued as the display
// would send them, and the report's list lines.
#include <SDL.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/app/WindowSession.h"
#include "platform/core/Engine.h"

namespace lip::probe {

// Events, the viewport at the drawable's size, then the engine's step; the caller swaps when it wants the frame shown.
inline void StepFrame(Engine& engine, WindowSession& session) {
    session.window().PumpEvents(engine);
    session.renderer().SetViewport(session.window().drawableWidth(), session.window().drawableHeight());
    engine.Step();
}

// n frames, each shown.
inline void ShowFrames(Engine& engine, WindowSession& session, int n) {
    for (int i = 0; i < n; ++i) {
        StepFrame(engine, session);
        session.window().SwapBuffers();
    }
}

// A left-button press or release (type SDL_MOUSEBUTTONDOWN or SDL_MOUSEBUTTONUP) at window pixel (x, y), counted
// from the top-left as windows count.
inline void PushMouseButton(SDL_Window* window, Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    e.button.windowID = SDL_GetWindowID(window);
    SDL_PushEvent(&e);
}

// One report line: the key, then the values.
inline void PrintList(const std::string& key, const std::vector<int>& values) {
    std::printf("%s", key.c_str());
    for (int v : values) std::printf(" %d", v);
    std::printf("\n");
}

}  // namespace lip::probe
