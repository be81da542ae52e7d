#pragma once
// Integer pixel rectangle, half-open: x in [XMin, XMax), y in [YMin, YMax).
#include <cstdint>

namespace lip {

struct Kroma_Rect {
    int32_t XMin = 0;
    int32_t XMax = 0;
    int32_t YMin = 0;
    int32_t YMax = 0;

    constexpr Kroma_Rect() = default;
    constexpr Kroma_Rect(int32_t xMin, int32_t xMax, int32_t yMin, int32_t yMax)
        : XMin(xMin), XMax(xMax), YMin(yMin), YMax(yMax) {}
    constexpr bool operator==(const Kroma_Rect&) const = default;

    constexpr bool IsSet() const { return XMin != XMax && YMin != YMax; }
    constexpr int32_t Width() const { return XMax - XMin; }
    constexpr int32_t Height() const { return YMax - YMin; }

    void Set(int32_t xMin, int32_t xMax, int32_t yMin, int32_t yMax);
    // Per axis: an empty axis takes the new pair, otherwise it widens to the union.
    void Add(int32_t xMin, int32_t xMax, int32_t yMin, int32_t yMax);
    void Add(int32_t x, int32_t y) { Add(x, x + 1, y, y + 1); }
    void Add(const Kroma_Rect& other) { Add(other.XMin, other.XMax, other.YMin, other.YMax); }
    // Empty rectangles (on either axis) overlap nothing.
    bool Overlaps(const Kroma_Rect& other) const;
    void Clear() { XMin = XMax = YMin = YMax = 0; }
};

}  // namespace lip
