#pragma once
// Texture-slot groups: a slot carries a group number, a paint call a bit mask of the groups it reaches.
#include <algorithm>
#include <cstdint>

#include "platform/core/FieldCodec.h"

namespace lip {

class Kroma_Group {
public:
    int32_t index = 0;  // always 0..31

    Kroma_Group() = default;
    Kroma_Group(int32_t newIndex) : index(std::clamp<int32_t>(newIndex, 0, 31)) {}  // NOLINT: converts like an int
    operator int32_t() const { return index; }
};

class Kroma_GroupMask {
public:
    int32_t mask = -1;

    Kroma_GroupMask() = default;
    Kroma_GroupMask(int32_t newMask) : mask(newMask) {}  // NOLINT: converts like an int
    operator int32_t() const { return mask; }
};

template <>
struct FieldCodec<Kroma_Group> {
    static bool Read(const Json& v, Kroma_Group& out, LoadContext& ctx) {
        int32_t i = 0;
        if (!FieldCodec<int>::Read(v, i, ctx)) return false;
        out = Kroma_Group(i);
        return true;
    }
    static Json Write(const Kroma_Group& g, SaveContext&) { return g.index; }
};

template <>
struct FieldCodec<Kroma_GroupMask> {
    static bool Read(const Json& v, Kroma_GroupMask& out, LoadContext& ctx) {
        return FieldCodec<int>::Read(v, out.mask, ctx);
    }
    static Json Write(const Kroma_GroupMask& g, SaveContext&) { return g.mask; }
};

}  // namespace lip
