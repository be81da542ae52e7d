// The fuzz entry on a fixed set of pseudo-random inputs, so every run (and the sanitizer build) covers it.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/core/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

TEST(Kroma_Fuzz, RandomMeshesBrushesAndCanvasesRunClean) {
    const bool echo = lip::Log::EchoToStderr();
    std::mt19937 rng(20261222);
    std::uniform_int_distribution<int> byte(0, 255), len(0, 600);
    for (int i = 0; i < 20000; ++i) {
        std::vector<uint8_t> input(static_cast<size_t>(len(rng)));
        for (uint8_t& b : input) b = static_cast<uint8_t>(byte(rng));
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    lip::Log::SetEchoToStderr(echo);
}
