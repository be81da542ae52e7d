/*
 * Turns the command line into options and runs the app with them, adding a per-frame autopilot
 * hook when autoplay is asked for.
 */
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "game/Autopilot.h"
#include "platform/app/AppRunner.h"
#include "platform/app/CommandLine.h"
#include "platform/core/Engine.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    auto parsed = lip::ParseCommandLine(args);
    if (!parsed.ok) {
        std::cerr << "lipstick: " << parsed.error << "\n\n" << lip::UsageText();
        return 2;
    }
    auto pilot = std::make_shared<lip::Autopilot>();
    lip::EngineReady ready;
    if (parsed.options.autoplay) {
        ready = [pilot](lip::Engine& engine) {
            // After any scripted input of the same frame, so a script can still take over the pointer.
            auto scripted = engine.beforeInput;
            // The earlier hook is captured by value before this assignment replaces it; calling
            // engine.beforeInput from in here instead would call this same lambda without end.
            engine.beforeInput = [pilot, scripted, &engine](int64_t frame) {
                if (scripted) scripted(frame);
                pilot->Apply(frame, engine.input());
            };
        };
    }
    return lip::RunApp(parsed.options, ready);
}
