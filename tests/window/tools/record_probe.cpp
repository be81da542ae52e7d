// Plays the shipped game in a real window while recording it, driven through SDL's own event queue the way a player
// drives it: a tap to play, a drag, the arrow keys, the window losing and regaining focus. Frames follow the wall
// clock and are made uneven on purpose. Usage: record_probe RECORDING USER_DIR
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/app/AppRunner.h"
#include "platform/app/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Screen.h"

using namespace lip;

namespace {
// Window pixels from the top-left, as SDL reports them.
void Mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    SDL_PushEvent(&e);
}
void Key(Uint32 type, SDL_Keycode sym) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    SDL_PushEvent(&e);
}
void Focus(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    SDL_PushEvent(&e);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: record_probe RECORDING USER_DIR\n");
        return 2;
    }
    RunOptions options;
    options.noSound = true;
    options.recordPath = argv[1];
    options.userDir = argv[2];
    options.adSettings = "fill=1,latency=0.2";
    return RunApp(options, [](Engine& engine) {
        auto previous = engine.beforeInput;
        engine.beforeInput = [previous](int64_t frame) {
            if (previous) previous(frame);
            // What is pushed now arrives with the next frame's window events.
            const int w = Screen::width(), h = Screen::height();
            // The start scene hands over to "Game" by frame 130.
            switch (frame) {
                case 150: Mouse(SDL_MOUSEBUTTONDOWN, w / 2, h / 2); break;
                case 152: Mouse(SDL_MOUSEBUTTONUP, w / 2, h / 2); break;
                case 170: Mouse(SDL_MOUSEBUTTONDOWN, w / 2, h * 3 / 4); break;
                case 200: Key(SDL_KEYDOWN, SDLK_LEFT); break;
                case 230: Key(SDL_KEYUP, SDLK_LEFT); break;
                case 250: Focus(SDL_WINDOWEVENT_FOCUS_LOST); break;
                case 255: Focus(SDL_WINDOWEVENT_FOCUS_GAINED); break;
                case 320: Mouse(SDL_MOUSEBUTTONUP, w / 3, h * 3 / 4); break;
                case 360: Application::Quit(0); break;
                default:
                    if (frame > 170 && frame < 320 && frame % 3 == 0)
                        Mouse(SDL_MOUSEMOTION, w / 2 + static_cast<int>((frame * 37) % 160) - 80, h * 3 / 4);
            }
            // Uneven frames, as on a busy machine.
            std::this_thread::sleep_for(std::chrono::milliseconds((frame * 7) % 13));
        };
    });
}
