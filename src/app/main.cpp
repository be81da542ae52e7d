#include <iostream>
#include <string>
#include <vector>

#include "platform/AppRunner.h"
#include "platform/CommandLine.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    auto parsed = lip::ParseCommandLine(args);
    if (!parsed.ok) {
        std::cerr << "lipstick: " << parsed.error << "\n\n" << lip::UsageText();
        return 2;
    }
    return lip::RunApp(parsed.options);
}
