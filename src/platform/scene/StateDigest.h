#pragma once
// A short fingerprint of what a player could see differ: every active object's path, position and active flag, every
// described field of its enabled and disabled components, the stored progress and the clock. Two runs with equal
// digests at a frame showed the same game at that frame (docs/state-dump.md).
#include <cstdint>
#include <string>

namespace lip {

class Engine;

uint64_t DigestState(Engine& engine);
// 16 lowercase hex digits.
std::string DigestText(uint64_t digest);

}  // namespace lip
